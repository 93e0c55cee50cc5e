// What goes into the profile comes out again, under exactly its own name.
#include <cstring>

#include "profile_fixture.h"

namespace prf_test {
namespace {

using Values = Profile_test;

// Each byte is seed + i * 131 cut to eight bits, so pattern(4, 1) is 1, 132, 7, 138. Two seeds
// that differ below 256 give values that differ at every index, and so a leftover of one value
// cannot pass for part of another.
Bytes pattern(size_t size, unsigned seed) {
  Bytes value(size);
  for (size_t i = 0; i < size; ++i) value[i] = static_cast<unsigned char>(seed + i * 131);
  return value;
}

TEST_F(Values, EveryKindOfValueComesBackWhole) {
  // Eighteen bytes, the length the clock asks for. The zeros inside mean that code stopping at a
  // zero byte would bring back too little.
  const Bytes settings_record = {0x10, 0, 0, 0, 0x20, 0, 0, 0, 0xF0, 1, 0, 0, 0xE0, 1, 0, 0, 1, 0};
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"empty", {}},
      {"one byte", {0x00}},
      {"settings record", settings_record},
      {"zeros inside", {'a', 0, 0, 'b', 0, 0xFF, 0x80, 0}},
      {"larger than a page", pattern(100000, 7)},
  };
  // All values are written before the first is read, so a write that spoils a neighbouring key is
  // noticed too.
  for (const auto& [name, value] : cases) EXPECT_TRUE(put("vornek", name, value)) << name;
  // The empty value must come back as an empty Bytes. That is not the same as std::nullopt, which
  // stands for a key that is not there.
  for (const auto& [name, value] : cases) EXPECT_EQ(get("vornek", name), value) << name;
}

// The sizes go from 18 down to 5 and then up to 300. The shorter value shows that no tail of the
// old one remains, the longer one that the first size sets no limit.
TEST_F(Values, WritingAgainReplacesTheValue) {
  ASSERT_TRUE(put("vornek", "dial.bmp", pattern(18, 1)));
  ASSERT_TRUE(put("vornek", "dial.bmp", pattern(5, 2)));
  EXPECT_EQ(get("vornek", "dial.bmp"), pattern(5, 2));
  ASSERT_TRUE(put("vornek", "dial.bmp", pattern(300, 3)));
  EXPECT_EQ(get("vornek", "dial.bmp"), pattern(300, 3));
}

TEST_F(Values, NullDataRemovesOneKeyAndNullKeyTheWholeApplication) {
  // Each value is the name of its own application, so a mix-up between applications shows in the
  // bytes. "vornek2" begins with "vornek" and would be lost if removal went by prefix.
  for (const char* app : {"vornek", "vornek2", "other"})
    for (const char* key : {"a.bmp", "b.bmp"}) ASSERT_TRUE(put(app, key, bytes_of(app)));

  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", "a.bmp", nullptr, 0));
  EXPECT_EQ(get("vornek", "a.bmp"), std::nullopt);
  EXPECT_EQ(get("vornek", "b.bmp"), bytes_of("vornek"));
  EXPECT_EQ(get("other", "a.bmp"), bytes_of("other"));
  // Removing what is gone already is not an error.
  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", "a.bmp", nullptr, 0));

  // A null key takes the whole application away. By now only b.bmp is left under "vornek", and the
  // next check looks for exactly that one.
  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", nullptr, nullptr, 0));
  EXPECT_EQ(get("vornek", "b.bmp"), std::nullopt);
  EXPECT_EQ(get("vornek2", "a.bmp"), bytes_of("vornek2"));
  EXPECT_EQ(get("other", "b.bmp"), bytes_of("other"));
}

// Names are matched byte for byte: not as patterns, not cut short, not as
// SQL, not folded to one case.
TEST_F(Values, NamesAreExactBytes) {
  // The pairs and groups are chosen to collide under a loose comparison: two spellings differing
  // only in case, the wildcards of SQL's LIKE, quotes that would end a literal, bytes that are not
  // valid UTF-8, and runs of 99, 100 and 300 k that become equal if names are cut at a fixed
  // length.
  const std::vector<std::string> names = {
      "dial.bmp",
      "Dial.bmp",
      "it's",
      "say \"hi\"",
      "100%",
      "%",
      "_",
      "a;b",
      "x'); DROP TABLE profile; --",
      "\xC3\xA4hre \xFF\x80\xFE",
      std::string(99, 'k'),
      std::string(100, 'k'),
      std::string(300, 'k'),
  };
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(put("vornek", names[i], pattern(4, unsigned(i)))) << names[i];
    // The same name serves as an application as well, since both columns of a lookup must be
    // exact. Six bytes here against four above keep the two uses apart.
    ASSERT_TRUE(put(names[i], "key", pattern(6, unsigned(i)))) << names[i];
  }
  // Reading waits until every name is stored: if two names fell together, the later value would
  // have overwritten the earlier one and the earlier index fails here.
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(get("vornek", names[i]), pattern(4, unsigned(i))) << names[i];
    EXPECT_EQ(get(names[i], "key"), pattern(6, unsigned(i))) << names[i];
  }
  // None of these was stored, but each is near a name that was: one byte short, one byte long, a
  // match for "100%" taken as a pattern, the start of "a;b", and another case of "dial.bmp".
  for (const char* stranger : {"dial.bm", "dial.bmpx", "1000%", "a", "DIAL.BMP"})
    EXPECT_EQ(get("vornek", stranger), std::nullopt) << stranger;
}

// The clock asks for 18 bytes and takes only a reported 18: a shorter value
// must say how short it is, a longer one must not pass for a record.
TEST_F(Values, ValueOfAnotherSizeThanAskedIsVisibleAsSuch) {
  struct Case {
    size_t stored;
    BOOL found;
    ULONG reported;
  };
  // With room for 18, a value of 16 succeeds and reports 16, while one of 20 fails and leaves the
  // size at 18. The return value is therefore needed to tell the 20 from a true 18.
  for (Case c : {Case{16, TRUE, 16}, Case{18, TRUE, 18}, Case{20, FALSE, 18}, Case{0, TRUE, 0}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(put("vornek", "dial.bmp", pattern(c.stored, 9)));
    // The filler makes stray writes visible: after a value of 16 the last two bytes must still be
    // 0xEE, and after the refused 20 all eighteen.
    Bytes buffer(18, 0xEE);
    ULONG size = 18;
    EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", buffer.data(), &size),
              c.found);
    EXPECT_EQ(size, c.reported);
    Bytes expected(18, 0xEE);
    if (c.found) std::copy_n(pattern(c.stored, 9).begin(), c.stored, expected.begin());
    EXPECT_EQ(buffer, expected) << "placed other bytes than the whole value, or any on failure";

    // The size query gives the full stored length even when the data query has just refused it, so
    // 20 is reported as 20.
    ULONG length = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "vornek", "dial.bmp", &length));
    EXPECT_EQ(length, c.stored);
  }
}

TEST_F(Values, BadArgumentsAreRefusedAndTouchNothing) {
  ASSERT_TRUE(put("vornek", "dial.bmp", pattern(18, 4)));
  // The whole file is compared later, not just the one value, so a refused call may not alter any
  // other byte of it either.
  const Bytes before = *file_contents(path);
  unsigned char buffer[18];
  // Exactly the room the stored value needs, so no query below can fail merely for lack of space.
  ULONG size = sizeof buffer;
  const unsigned char data[4] = {1, 2, 3, 4};
  const HINI unknown_handle = 0x1234;
  // The calls run here, in the order listed, while the list is being built; the loop afterwards
  // only looks at their results. They share one size variable, which is why a single check after
  // the loop covers them all.
  const std::vector<std::pair<const char*, BOOL>> calls = {
      {"query, profile 0", PrfQueryProfileData(HINI_PROFILE, "vornek", "dial.bmp", buffer, &size)},
      {"query, system profile",
       PrfQueryProfileData(HINI_SYSTEMPROFILE, "vornek", "dial.bmp", buffer, &size)},
      {"query, unknown handle",
       PrfQueryProfileData(unknown_handle, "vornek", "dial.bmp", buffer, &size)},
      {"query, null app",
       PrfQueryProfileData(HINI_USERPROFILE, nullptr, "dial.bmp", buffer, &size)},
      {"query, empty app", PrfQueryProfileData(HINI_USERPROFILE, "", "dial.bmp", buffer, &size)},
      {"query, null key", PrfQueryProfileData(HINI_USERPROFILE, "vornek", nullptr, buffer, &size)},
      {"query, null size",
       PrfQueryProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", buffer, nullptr)},
      {"query, null buffer with room",
       PrfQueryProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", nullptr, &size)},
      {"size, null app", PrfQueryProfileSize(HINI_USERPROFILE, nullptr, "dial.bmp", &size)},
      {"size, null key", PrfQueryProfileSize(HINI_USERPROFILE, "vornek", nullptr, &size)},
      {"size, null result", PrfQueryProfileSize(HINI_USERPROFILE, "vornek", "dial.bmp", nullptr)},
      {"size, system profile",
       PrfQueryProfileSize(HINI_SYSTEMPROFILE, "vornek", "dial.bmp", &size)},
      {"write, system profile",
       PrfWriteProfileData(HINI_SYSTEMPROFILE, "vornek", "dial.bmp", data, 4)},
      {"write, unknown handle", PrfWriteProfileData(unknown_handle, "vornek", "dial.bmp", data, 4)},
      {"write, null app", PrfWriteProfileData(HINI_USERPROFILE, nullptr, "dial.bmp", data, 4)},
      {"write, empty app", PrfWriteProfileData(HINI_USERPROFILE, "", "dial.bmp", data, 4)},
      {"write, empty key", PrfWriteProfileData(HINI_USERPROFILE, "vornek", "", data, 4)},
      {"remove app, empty app", PrfWriteProfileData(HINI_USERPROFILE, "", nullptr, nullptr, 0)},
  };
  for (const auto& [what, result] : calls) EXPECT_EQ(result, FALSE) << what;
  EXPECT_EQ(size, sizeof buffer) << "a refused query changed the size";
  EXPECT_EQ(*file_contents(path), before);
  EXPECT_EQ(get("vornek", "dial.bmp"), pattern(18, 4));
}

TEST_F(Values, MissingProfileIsEmptyAndNotCreatedByReadsOrRemovals) {
  // Captured so that a complaint about the missing file is caught: having no profile yet is an
  // ordinary state and must pass silently.
  testing::internal::CaptureStderr();
  EXPECT_EQ(get("vornek", "dial.bmp"), std::nullopt);
  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", nullptr, 0));
  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", nullptr, nullptr, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Neither the read nor the two removals may leave anything in the folder, not even an empty
  // database.
  EXPECT_TRUE(folder_listing(folder).empty());

  // An empty file is an empty database, as SQLite itself sees it.
  write_file(path, {});
  EXPECT_EQ(get("vornek", "dial.bmp"), std::nullopt);
  EXPECT_TRUE(put("vornek", "dial.bmp", pattern(18, 5)));
  EXPECT_EQ(get("vornek", "dial.bmp"), pattern(18, 5));
}

}  // namespace
}  // namespace prf_test
