// The two ways README.md gives a user to forget stored places, done as it
// says, with no clock running: its SQL statement forgets one dial's record
// and keeps the others; removing the file forgets them all, and the next
// close stores a record again.
#include <cstdio>

#include <sqlite3.h>

#include "profile_fixture.h"

namespace prf_test {
namespace {

class Forget : public Profile_test {};

// The statement of README.md's "Forgetting a stored place", with the key.
std::string forget_one(const std::string& key) {
  return "DELETE FROM profile WHERE app = 'vornek' AND key = '" + key + "'";
}

TEST_F(Forget, TheReadmesStatementForgetsOneDialAndKeepsTheOthers) {
  ASSERT_TRUE(put("vornek", "classic.bmp", bytes_of("first record 18 b.")));
  ASSERT_TRUE(put("vornek", "dark.bmp", bytes_of("other record 18 b.")));
  ASSERT_TRUE(put("another", "classic.bmp", bytes_of("not the clock's")));
  pm::profile_reset_for_tests();  // the clock has ended

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, forget_one("classic.bmp").c_str(), nullptr, nullptr, &error),
            SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);

  use_profile(path);
  EXPECT_FALSE(get("vornek", "classic.bmp").has_value());
  EXPECT_EQ(get("vornek", "dark.bmp"), bytes_of("other record 18 b."));
  EXPECT_EQ(get("another", "classic.bmp"), bytes_of("not the clock's"));
}

TEST_F(Forget, RemovingTheFileForgetsAllAndTheNextCloseStoresAgain) {
  ASSERT_TRUE(put("vornek", "classic.bmp", bytes_of("first record 18 b.")));
  pm::profile_reset_for_tests();
  ASSERT_EQ(std::remove(path.c_str()), 0);

  use_profile(path);
  EXPECT_FALSE(get("vornek", "classic.bmp").has_value());
  EXPECT_TRUE(put("vornek", "classic.bmp", bytes_of("new record of 18 b")));
  use_profile(path);
  EXPECT_EQ(get("vornek", "classic.bmp"), bytes_of("new record of 18 b"));
}

}  // namespace
}  // namespace prf_test
