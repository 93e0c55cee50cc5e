// Hostile file names through the whole clock window: format directives,
// bytes that are not ASCII or not UTF-8, base names around the 100-byte key
// buffer and drop paths around the 260-byte path buffer. Each must come out
// literally in the message box, the key and the path, cut only where a
// buffer ends; the sanitizer build watches the buffers themselves.
#include <sys/stat.h>

#include <memory>

#include <gtest/gtest.h>

#include "clock/settings.h"
#include "program_fixture.h"

namespace {

using test::settings_bytes;

constexpr size_t kPathBuffer = 260;  // the drop's path, with its terminator
constexpr size_t kFormBuffer = 256;  // form's text, with its terminator

class Names : public test::Program_test {
 protected:
  std::unique_ptr<Clock_window> start(const std::string& path) {
    file = path;
    return std::make_unique<Clock_window>(
        HWND_DESKTOP, WS_VISIBLE,
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON, file.data());
  }
  // Starts on a file that cannot be read; returns what the box showed.
  std::string failed_start_box(const std::string& path) {
    std::vector<std::string> seen;
    display->inject([&](pm::Input_sink&) { seen = message_box_texts(); });
    display->inject_key(VK_NEWLINE, '\r');
    auto c = start(path);
    EXPECT_EQ(c->bitmap, 0u);
    run_until_quit();
    c.reset();
    EXPECT_EQ(seen.size(), 1u);
    return seen.empty() ? "" : seen[0];
  }
  void close(Clock_window& c) {
    WinPostMsg(c.client, WM_CLOSE, 0, 0);
    run_until_quit();
  }
  void run_until_quit() {
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  }
  // Drops one file on the clock, dismissing a box if one comes; returns the
  // box's text, or "" when none came up.
  std::string drop(Clock_window& c, const std::string& path) {
    POINTL p{20, 20};
    WinMapWindowPoints(c.client, HWND_DESKTOP, &p, 1);
    std::vector<std::string> seen;
    display->inject_drag_and_drop(p.x, p.y, {{true, path}});
    display->inject([&](pm::Input_sink&) { seen = message_box_texts(); });
    display->inject_key(VK_NEWLINE, '\r');
    run_for(50);
    EXPECT_EQ(display->last_drag_answer(), DOR_DROP) << path;
    return seen.empty() ? "" : seen[0];
  }
};

// The box wraps its text to lines, at blanks (which it drops) and inside
// long words, and starts a line at each line end; without blanks and line
// ends, what it shows must read as the text formed.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char ch : text)
    if (ch != '\n' && ch != ' ' && ch != '\t') out += ch;
  return out;
}
bool box_shows(const std::string& box, const std::string& text) {
  return squeezed(box).find(squeezed(text)) != std::string::npos;
}

// What form makes of the message for `name`: the whole text, cut where its
// buffer ends.
std::string formed(const std::string& name) {
  return ("Can't open '" + name + "'.").substr(0, kFormBuffer - 1);
}

// A path of exactly `length` bytes under `root`, ending in `tail`: folders of
// at most 200 bytes each, then the file name.
std::string path_of_length(const std::string& root, size_t length, const std::string& tail) {
  std::string path = root;
  char fill = 'a';
  while (length - path.size() > 1 + 200 + 1 + tail.size()) {
    path.append("/").append(200, fill++);
    mkdir(path.c_str(), 0700);
  }
  size_t rest = length - path.size() - 1 - tail.size();
  if (rest > 0) {
    path.append("/").append(rest - 1, 'd');
    mkdir(path.c_str(), 0700);
  }
  path += "/" + tail;
  EXPECT_EQ(path.size(), length);
  return path;
}

struct Name_case {
  const char* label;
  std::string base;  // as written on the command line
  std::string key;   // the record's key
};

void PrintTo(const Name_case& nc, std::ostream* os) { *os << nc.label; }

class Hostile_names : public Names, public ::testing::WithParamInterface<Name_case> {};

// A dial with such a name starts, shows its name as the title and stores
// its record under the literal, lower-cased name.
TEST_P(Hostile_names, StartStoreTheRecordUnderTheLiteralName) {
  const Name_case& nc = GetParam();
  std::string path = make_bmp(nc.base, 40, 30, 0x224466);
  auto c = start(path);
  ASSERT_NE(c->bitmap, 0u);
  char title[600];
  WinQueryWindowText(c->frame, sizeof title, title);
  EXPECT_EQ(std::string(title), path);
  run_for(1100);
  close(*c);
  EXPECT_EQ(record(nc.key), settings_bytes(50, 50, 90, 80, 1, 1));
}

// A missing dial of such a name shows the name itself in the box, and no
// record for it appears.
TEST_P(Hostile_names, AMissingOneShowsTheNameLiterally) {
  const Name_case& nc = GetParam();
  std::string path = dir.file(nc.base);
  std::string box = failed_start_box(path);
  EXPECT_TRUE(box_shows(box, formed(path))) << box;
  EXPECT_EQ(record(nc.key), "");
}

INSTANTIATE_TEST_SUITE_P(
    Names, Hostile_names,
    ::testing::Values(Name_case{"percent_s_n", "%s%n.bmp", "%s%n.bmp"},
                      Name_case{"percent_x", "%x%x%x.BMP", "%x%x%x.bmp"},
                      Name_case{"many_n", "%n%n%n%n%n%n%n%n.bmp", "%n%n%n%n%n%n%n%n.bmp"},
                      Name_case{"wide_field", "%99999999s%.9999999f.bmp",
                                "%99999999s%.9999999f.bmp"},
                      Name_case{"utf8", "Zifferblatt-\xc3\x84\xc3\x96\xc3\x9c-\xe6\x99\x82.BMP",
                                "zifferblatt-\xc3\x84\xc3\x96\xc3\x9c-\xe6\x99\x82.bmp"},
                      Name_case{"invalid_utf8", "\xff\xfe\xc3(\x80X.BMP", "\xff\xfe\xc3(\x80x.bmp"},
                      Name_case{"newline", "Two\nLines.bmp", "two\nlines.bmp"}),
    [](const ::testing::TestParamInfo<Name_case>& tried) { return tried.param.label; });

// The key buffer holds 99 characters and the terminator: a base name of 99
// gets its record, 100 or more none (and the clock still runs and closes).
TEST_F(Names, BaseNamesAroundTheKeyBuffer) {
  for (size_t length : {size_t{99}, size_t{100}, size_t{101}, size_t{255}}) {
    SCOPED_TRACE(length);
    std::string base = std::string(length - 4, 'N') + ".bmp";
    std::string path = make_bmp(base, 20, 20, 0x101010);
    auto c = start(path);
    ASSERT_NE(c->bitmap, 0u);
    run_for(1100);
    EXPECT_NE(c->last_second, -1);  // ticking
    close(*c);
    c.reset();
    std::string key = std::string(length - 4, 'n') + ".bmp";
    if (length <= 99) {
      EXPECT_EQ(record(key), settings_bytes(50, 50, 70, 70, 1, 1));
    } else {
      EXPECT_EQ(record(key), "");
      EXPECT_EQ(record(key.substr(0, 99)), "");  // not cut to fit either
    }
  }
}

// No file name of 300 bytes can exist, so a base name that long is tried as
// a name behind a backslash and as a failed start: the key is refused
// without a byte written, and the box text stops at form's buffer.
TEST_F(Names, ABaseNameOf300Characters) {
  std::string base(300, 'L');
  auto key = std::make_unique<char[]>(100);  // exactly the buffer, for the sanitizer
  std::memset(key.get(), '#', 100);
  std::string name = "C:\\dials\\" + base;
  EXPECT_FALSE(settings_key(name.data(), key.get()));
  EXPECT_EQ(std::string(key.get(), 100), std::string(100, '#'));
  std::string ninety_nine = "C:\\dials\\" + std::string(99, 'L');
  ASSERT_TRUE(settings_key(ninety_nine.data(), key.get()));
  EXPECT_EQ(std::string(key.get()), std::string(99, 'l'));

  std::string path = dir.file(base);
  std::string box = failed_start_box(path);
  EXPECT_TRUE(box_shows(box, formed(path))) << box;
  EXPECT_EQ(box.find("'."), std::string::npos);  // the end did not fit
}

// The drop joins directory and file name in a 260-byte buffer: a path of
// 259 bytes is read as it is; a longer one is cut to 259, so the file read
// is the one whose name those 259 bytes make.
TEST_F(Names, DropPathsAroundThePathBuffer) {
  auto c = start(make_bmp("base.bmp", 30, 30, 0x000080));
  run_for(100);
  uint32_t colour = 0x200000;
  for (size_t length : {size_t{259}, size_t{260}, size_t{261}, size_t{300}}) {
    SCOPED_TRACE(length);
    colour += 0x100010;
    std::string dropped = path_of_length(dir.path(), length, "dial.bmp");
    std::string read = dropped.substr(0, kPathBuffer - 1);
    test::write_file(read, test::read_file(make_bmp("src.bmp", 8, 8, colour)));
    HBITMAP old = c->bitmap;
    EXPECT_EQ(drop(*c, dropped), "");
    EXPECT_NE(c->bitmap, old);
    run_for(50);
    EXPECT_EQ(test::client_pel(c->client, 4, 4), colour);
    std::remove(read.c_str());
  }
  close(*c);
  EXPECT_EQ(record("base.bmp"), settings_bytes(50, 50, 80, 80, 1, 1));
}

// When nothing lies at the cut name, the box shows the cut path as far as
// form's buffer reaches, and the dial stays.
TEST_F(Names, ADropOfAMissingLongPathShowsItCut) {
  auto c = start(make_bmp("base.bmp", 30, 30, 0x000080));
  run_for(100);
  for (size_t length :
       {size_t{241}, size_t{242}, size_t{259}, size_t{260}, size_t{261}, size_t{300}}) {
    SCOPED_TRACE(length);
    std::string dropped = path_of_length(dir.path(), length, "gone%s%n.bmp");
    HBITMAP old = c->bitmap;
    std::string box = drop(*c, dropped);
    EXPECT_TRUE(box_shows(box, formed(dropped.substr(0, kPathBuffer - 1)))) << box;
    // 255 bytes of text hold "Can't open '", 241 bytes of path and "'.".
    EXPECT_EQ(box.find("'.") != std::string::npos, length <= 241) << box;
    EXPECT_EQ(c->bitmap, old);
    run_for(50);
    EXPECT_EQ(test::client_pel(c->client, 4, 4), 0x000080u);
  }
}

// Directive, non-UTF-8 and newline names dropped as they are: a missing one
// is named literally in the box, a readable one becomes the dial.
TEST_F(Names, DroppedHostileNames) {
  auto c = start(make_bmp("base.bmp", 30, 30, 0x000080));
  run_for(100);
  for (std::string name : {"%s%n%x%x%x.bmp", "\xff\xfe\xc3(.bmp", "new\nline.bmp", "tab\tx.bmp"}) {
    SCOPED_TRACE(name);
    std::string missing = dir.file("missing-" + name);
    std::string box = drop(*c, missing);
    EXPECT_TRUE(box_shows(box, formed(missing))) << box;
    HBITMAP old = c->bitmap;
    EXPECT_EQ(drop(*c, make_bmp(name, 6, 6, 0x00ff00)), "");
    EXPECT_NE(c->bitmap, old);
    run_for(50);
    EXPECT_EQ(test::client_pel(c->client, 3, 3), 0x00ff00u);
  }
}

}  // namespace
