// Drag information made from a driver's entries: how files are split into
// container and source names, which are bitmaps, and what other things look
// like.
#include "drg/drag_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "drg/string_handles.h"

namespace {

// Turns lists of entries, each a flag for "is a file" and a path or text, into drag information
// with pm::make_draginfo, then reads the items back through their string handles. The fixture
// supplies a scratch folder for cases that depend on file contents and frees the blocks it handed
// out once the test ends. name_of reads through a CCHMAXPATH buffer, so a longer name comes back
// cut, and a test that needs the full length has to ask the handle for it.
std::string name_of(HSTR h) {
  char buf[CCHMAXPATH];
  DrgQueryStrName(h, sizeof buf, buf);
  return buf;
}

// A scratch folder with files of chosen contents, removed afterwards.
class Drag_files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so it needs a writable string and not a
    // literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "drg-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // Blocks from make are freed here, after the test body, so item pointers taken from them stay
    // usable throughout the body.
    for (PDRAGINFO p : made) DrgFreeDraginfo(p);
    std::filesystem::remove_all(dir);
  }

  std::string file(const std::string& name, const std::string& contents) {
    std::string path = dir + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the contents are
    // written out before the path is returned.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  PDRAGINFO make(const std::vector<pm::Drag_entry>& entries, int32_t x = 0, int32_t y = 0) {
    PDRAGINFO p = pm::make_draginfo(entries, 42, x, y);
    // An empty list gives a null pointer, which is not recorded for freeing.
    if (p) made.push_back(p);
    return p;
  }

  // The item lies inside its block, which the fixture keeps until TearDown; the caller frees
  // nothing.
  PDRAGITEM only_item(const pm::Drag_entry& e) {
    PDRAGINFO p = make({e});
    return p ? DrgQueryDragitemPtr(p, 0) : nullptr;
  }

  std::string dir;
  std::vector<PDRAGINFO> made;
};

TEST_F(Drag_files, types_from_name_or_contents) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: the file is not there
    const char* type;
  } cases[] = {
      {"dial.BMP", "not really", DRT_BITMAP},  // the name decides, in any case
      {"dial.bmp", "", DRT_BITMAP},
      {"notes.txt", "BM\x36\x00", DRT_BITMAP},  // the contents decide
      {"notes.txt", "hello", DRT_UNKNOWN},
      {"b", "B", DRT_UNKNOWN},  // one byte is not "BM"
      {"bm", "bm", DRT_UNKNOWN},
      {"empty", "", DRT_UNKNOWN},
      {"x.bmp", nullptr, DRT_BITMAP},  // missing, a bitmap by its name
      {"x.txt", nullptr, DRT_UNKNOWN},
      {"dial.bmp.txt", "MB", DRT_UNKNOWN},
      {".bmp", "", DRT_BITMAP},
  };
  for (const Case& c : cases) {
    // The contents pass through a C string and end at the first zero byte, so the "BM\x36\x00" row
    // writes three bytes. A row without contents only names a path and creates no file.
    std::string path = c.contents ? file(c.name, c.contents) : dir + "/" + c.name;
    PDRAGITEM item = only_item({true, path});
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(name_of(item->hstrType), c.type) << c.name;
    // Turning one side into a std::string compares the text; two plain pointers would compare
    // addresses.
    EXPECT_EQ(DrgVerifyType(item, DRT_BITMAP), std::string(c.type) == DRT_BITMAP) << c.name;
    EXPECT_EQ(name_of(item->hstrRMF), "<DRM_OS2FILE,DRF_UNKNOWN>") << c.name;
    std::filesystem::remove(path);
  }
}

// Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
// blocking open would hang the test instead of failing it.
TEST_F(Drag_files, a_folder_or_a_pipe_is_not_a_bitmap_and_does_not_block) {
  std::string folder = dir + "/folder";
  std::filesystem::create_directory(folder);
  std::string pipe = dir + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(pm::starts_with_bm(folder));
  EXPECT_FALSE(pm::starts_with_bm(pipe));
  EXPECT_EQ(name_of(only_item({true, pipe})->hstrType), DRT_UNKNOWN);
}

TEST_F(Drag_files, path_splits_into_folder_and_file_name) {
  struct Case {
    const char* path;
    const char* container;
    const char* source;
  } cases[] = {
      {"/a/b/c.bmp", "/a/b/", "c.bmp"}, {"/c.bmp", "/", "c.bmp"},         {"/a/b/", "/a/b/", ""},
      {"c.bmp", "", "c.bmp"},           {"/a b/ü.bmp", "/a b/", "ü.bmp"},
  };
  // The split falls behind the last slash, which stays with the container: "/a/b/c.bmp" gives
  // "/a/b/" and "c.bmp", while "/a/b/" leaves the source empty. The target name repeats the source
  // name.
  for (const Case& c : cases) {
    PDRAGITEM item = only_item({true, c.path});
    ASSERT_NE(item, nullptr) << c.path;
    EXPECT_EQ(name_of(item->hstrContainerName), c.container) << c.path;
    EXPECT_EQ(name_of(item->hstrSourceName), c.source) << c.path;
    EXPECT_EQ(name_of(item->hstrTargetName), c.source) << c.path;
  }
}

// What a drop target does: container name into a CCHMAXPATH buffer, the
// source name behind it in the room left.
std::string rebuilt_path(const DRAGITEM& item) {
  // n counts the copied bytes without the terminator, so the source name starts on the container's
  // terminator and overwrites it. The room left shrinks by the same n, which keeps the second copy
  // inside the buffer.
  char path[CCHMAXPATH];
  ULONG n = DrgQueryStrName(item.hstrContainerName, sizeof path, path);
  DrgQueryStrName(item.hstrSourceName, sizeof path - n, path + n);
  return path;
}

TEST_F(Drag_files, target_rebuilds_the_path_when_it_fits) {
  // The folder part is 202 bytes with its two slashes. A name of 50 makes 252 and fits, while 253
  // makes 455 and is cut to CCHMAXPATH - 1 bytes.
  std::string deep = "/" + std::string(200, 'd') + "/";
  for (size_t name_length : {1, 50, 253, 254, 255, 300}) {
    std::string path = deep + std::string(name_length, 'f');
    PDRAGITEM item = only_item({true, path});
    ASSERT_NE(item, nullptr);
    std::string got = rebuilt_path(*item);
    if (path.size() < CCHMAXPATH) EXPECT_EQ(got, path) << name_length;
    else EXPECT_EQ(got, path.substr(0, CCHMAXPATH - 1)) << name_length;
  }
}

TEST_F(Drag_files, other_entries_are_unknown_text) {
  // Text is cut to pm::max_item_text bytes but not inside a character. utf8_cut is one byte too
  // long and its last character takes two, so both go and max_item_text - 1 bytes remain.
  std::string long_text(1000, 'u');
  std::string utf8_cut =
      std::string(pm::max_item_text - 1, 'a') + "\xC3\xBC";  // ü across the limit
  struct Case {
    bool is_file;
    std::string path;
    std::string source;
  } cases[] = {
      {false, "http://example.org/dial.bmp", "http://example.org/dial.bmp"},
      {false, "dial.bmp", "dial.bmp"},  // a name alone is no file
      {false, long_text, long_text.substr(0, pm::max_item_text)},
      {false, utf8_cut, utf8_cut.substr(0, pm::max_item_text - 1)},
      {true, std::string("/dials/a\0b.bmp", 14), "/dials/a"},  // no such file name
      {true, "", ""},
  };
  // The path with a zero byte is built with an explicit length of 14, as a literal alone would end
  // at the zero. Its source name stops there, at "/dials/a", and it is treated as text although it
  // is flagged as a file.
  for (const Case& c : cases) {
    PDRAGITEM item = only_item({c.is_file, c.path});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(name_of(item->hstrType), DRT_UNKNOWN);
    EXPECT_FALSE(DrgVerifyType(item, DRT_BITMAP));
    EXPECT_EQ(name_of(item->hstrContainerName), "");
    // The length comes from the handle, because name_of cannot return more than CCHMAXPATH - 1
    // bytes.
    EXPECT_EQ(DrgQueryStrNameLen(item->hstrSourceName), c.source.size());
    EXPECT_EQ(name_of(item->hstrSourceName), c.source.substr(0, CCHMAXPATH - 1));
  }
}

TEST_F(Drag_files, header_describes_the_drag) {
  std::string a = file("a.bmp", "BM"), b = file("b.txt", "x");
  // 100000 does not fit a signed 16-bit drop position and must become 32767; keeping just its low
  // bits would give -31072. -5 fits and passes unchanged.
  PDRAGINFO p = make({{true, a}, {true, b}, {false, "text"}}, 100000, -5);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(DrgAccessDraginfo(p));
  EXPECT_EQ(p->cditem, 3);
  EXPECT_EQ(p->hwndSource, 42u);
  EXPECT_EQ(p->usOperation, DO_DEFAULT);
  EXPECT_EQ(p->xDrop, 32767) << "clamped, not wrapped";
  EXPECT_EQ(p->yDrop, -5);
  EXPECT_TRUE(DrgVerifyType(DrgQueryDragitemPtr(p, 0), DRT_BITMAP));
  EXPECT_FALSE(DrgVerifyType(DrgQueryDragitemPtr(p, 1), DRT_BITMAP));
  EXPECT_EQ(name_of(DrgQueryDragitemPtr(p, 2)->hstrSourceName), "text");
  for (ULONG i = 0; i < 3; ++i) EXPECT_EQ(DrgQueryDragitemPtr(p, i)->ulItemID, i);
}

TEST_F(Drag_files, empty_list_gives_no_draginfo) { EXPECT_EQ(make({}), nullptr); }

TEST_F(Drag_files, free_releases_every_name) {
  size_t before = pm::live_string_handle_count();
  // Calls pm::make_draginfo directly and not the fixture's make, since this test frees the block
  // itself and TearDown must not get it again.
  PDRAGINFO p = pm::make_draginfo({{true, "/a/b.bmp"}, {false, "x"}}, 1, 0, 0);
  ASSERT_NE(p, nullptr);
  // How many handles an item takes is left open: the count has to rise here and return exactly to
  // its start after the free.
  EXPECT_GT(pm::live_string_handle_count(), before);
  EXPECT_TRUE(DrgFreeDraginfo(p));
  EXPECT_EQ(pm::live_string_handle_count(), before);
}

}  // namespace
