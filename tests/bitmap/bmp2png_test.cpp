// The bmp2png tool end to end: a suite file becomes its reference picture,
// and wrong arguments or unreadable files give their exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gpi/png.h"
#include "pm_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(VORN_BINARY_DIR) / "tools" / "bmp2png";
const fs::path kSuite = fs::path(VORN_TEST_DATA) / "bmpsuite";

std::string quoted(const std::string& s) { return std::string("'").append(s).append("'"); }

int run(const std::string& args) {
  const int status = std::system((quoted(kTool.string()) + " " + args + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Bmp2png : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTool)) GTEST_SKIP() << "bmp2png is not built";
  }
  test::Temp_dir dir;
};

TEST_F(Bmp2png, writes_what_the_reference_shows) {
  for (const char* name : {"pal8topdown", "pal4rle", "rgb16-565", "pal8os2"}) {
    SCOPED_TRACE(name);
    const std::string out = dir.file(std::string(name) + ".png");
    ASSERT_EQ(run(quoted((kSuite / "good" / name).string() + ".bmp") + " " + quoted(out)), 0);
    pm::Surface got, ref;
    ASSERT_TRUE(pm::read_png(out, got));
    ASSERT_TRUE(pm::read_png((kSuite / "ref" / name).string() + ".png", ref));
    EXPECT_EQ(got.width(), ref.width());
    EXPECT_EQ(got.height(), ref.height());
    EXPECT_EQ(got.pels(), ref.pels());
  }
}

TEST_F(Bmp2png, exit_codes) {
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("one"), 2);
  EXPECT_EQ(run("a b c"), 2);
  EXPECT_EQ(run(quoted(dir.file("missing.bmp")) + " " + quoted(dir.file("x.png"))), 1);
  EXPECT_FALSE(fs::exists(dir.file("x.png")));
  EXPECT_EQ(run(quoted((kSuite / "bad" / "badbitcount.bmp").string()) + " " + quoted(dir.file("y.png"))),
            1);
}

}  // namespace
