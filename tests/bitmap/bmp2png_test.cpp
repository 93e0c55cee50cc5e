// The bmp2png tool end to end: a suite file becomes its reference picture,
// and wrong arguments or unreadable files give their exit codes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/png.h"
#include "dib_fixture.h"
#include "pm_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(VORN_BINARY_DIR) / "tools" / "bmp2png";
const fs::path kSuite = fs::path(VORN_TEST_DATA) / "bmpsuite";

// Makes one shell word of a path, spaces included. Single quotes have no escape inside themselves,
// so the string must not contain one.
std::string quoted(const std::string& s) { return std::string("'").append(s).append("'"); }

// Runs the tool through the shell and gives its exit code. The arguments go in as they are, so
// callers quote each path themselves; the error output goes to the file `err`, or nowhere by
// default.
int run(const std::string& args, const std::string& err = "/dev/null") {
  const int status =
      std::system((quoted(kTool.string()) + " " + args + " 2>" + quoted(err)).c_str());
  // system() returns a wait status, not the exit code. A tool ended by a signal gives -1, which no
  // test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The casts to uint8_t come first because char may be signed: a byte of 0x80 would otherwise widen
// to 0xffffff80 and spoil the bytes above it.
uint32_t be32(const std::string& b, size_t at) {
  return uint32_t{uint8_t(b[at])} << 24 | uint32_t{uint8_t(b[at + 1])} << 16 |
         uint32_t{uint8_t(b[at + 2])} << 8 | uint8_t(b[at + 3]);
}

class Bmp2png : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running as well.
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
  // Only two arguments get as far as opening files, so the names here need not exist.
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("one"), 2);
  EXPECT_EQ(run("a b c"), 2);
  EXPECT_EQ(run(quoted(dir.file("missing.bmp")) + " " + quoted(dir.file("x.png"))), 1);
  EXPECT_FALSE(fs::exists(dir.file("x.png")));
  EXPECT_EQ(
      run(quoted((kSuite / "bad" / "badbitcount.bmp").string()) + " " + quoted(dir.file("y.png"))),
      1);
}

TEST_F(Bmp2png, pictures_of_over_a_million_rows_or_columns_are_written) {
  // libpng refuses such sizes unless asked; a PNG holds them.
  struct Case {
    uint32_t w, h;
  };
  for (const Case c : {Case{1, 1000001}, Case{1000001, 1}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    // RLE8 data that end the picture at once: every pel is entry 0.
    bitmap_test::Bytes info = bitmap_test::info_header(int32_t(c.w), int32_t(c.h), 8, 1, 1);
    const std::string in = dir.file("long.bmp"), out = dir.file("long.png");
    bitmap_test::write_file(
        in, bitmap_test::bmp_file(info, bitmap_test::colour_table({0x336699}), {0, 1}));
    ASSERT_EQ(run(quoted(in) + " " + quoted(out)), 0);
    const std::string png = test::read_file(out);
    // A PNG starts with 8 bytes of signature, then a 4-byte length and the type of the first chunk
    // at 12; its width is at 16 and its height at 20, so 24 bytes are needed.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(png, 16), c.w);
    EXPECT_EQ(be32(png, 20), c.h);
  }
}

TEST_F(Bmp2png, a_failed_write_names_its_cause) {
  // Temp_dir's folder has no such subfolder, so it is the output that can't be opened; the input
  // is a good file.
  const std::string err = dir.file("err.txt"), out = dir.file("no-such-folder") + "/x.png";
  EXPECT_EQ(run(quoted((kSuite / "good" / "pal1.bmp").string()) + " " + quoted(out), err), 1);
  EXPECT_EQ(test::read_file(err), "Can't write '" + out + "': No such file or directory.\n");
}

}  // namespace
