// What `cmake --install` puts under a prefix, installed into a folder of the
// test's own: the program (stripped in a release build), its manual page,
// the bundled dials, the icon at the icon theme's sizes, and a desktop entry
// that, started as a desktop starts it, shows a clock with the file it is
// given or, given none, on the bundled classic dial.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "core/png.h"
#include "core/surface.h"
#include "pm_fixture.h"
#include "prf/profile_store.h"
#include "run_process.h"

namespace {

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new test::Temp_dir;
    test::Process_result r =
        test::run(VORN_CMAKE, {"--install", VORN_BINARY_DIR, "--prefix", prefix_->path()});
    install_status_ = r.status;
    install_output_ = r.out + r.err;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_status_, 0) << install_output_; }

  static std::string at(const std::string& rel) { return prefix_->file(rel); }
  static bool executable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
  }

  static test::Temp_dir* prefix_;
  static int install_status_;
  static std::string install_output_;
};

test::Temp_dir* Installed::prefix_ = nullptr;
int Installed::install_status_ = -1;
std::string Installed::install_output_;

// The names of an ELF64 little-endian file's sections.
std::vector<std::string> elf_sections(const std::string& bytes) {
  std::vector<std::string> names;
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
  };
  auto u64 = [&](size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + i]);
    return v;
  };
  if (bytes.size() < 64 ||
      bytes.compare(0, 4,
                    "\x7f"
                    "ELF") != 0 ||
      bytes[4] != 2 || bytes[5] != 1)
    return names;
  uint64_t shoff = u64(0x28);
  uint16_t entsize = u16(0x3A), count = u16(0x3C), strndx = u16(0x3E);
  auto header = [&](uint16_t i) { return shoff + static_cast<uint64_t>(i) * entsize; };
  if (entsize < 64 || strndx >= count || header(count) > bytes.size()) return names;
  uint64_t strtab = u64(header(strndx) + 0x18);
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t name = strtab + (uint8_t(bytes[header(i)]) | uint8_t(bytes[header(i) + 1]) << 8 |
                              uint8_t(bytes[header(i) + 2]) << 16);
    if (name < bytes.size()) names.push_back(bytes.c_str() + name);
  }
  return names;
}

TEST_F(Installed, TheProgramStrippedInAReleaseBuildAndItsFiles) {
  ASSERT_TRUE(executable(at("bin/vorn")));
  std::vector<std::string> sections = elf_sections(test::read_file(at("bin/vorn")));
  ASSERT_FALSE(sections.empty()) << "not an ELF file";
  bool symbols = std::find(sections.begin(), sections.end(), ".symtab") != sections.end();
  const std::string type = VORN_BUILD_TYPE;
  EXPECT_EQ(symbols, !(type == "Release" || type == "MinSizeRel")) << "build type " << type;

  EXPECT_FALSE(test::read_file(at("share/man/man1/vorn.1")).empty());
  for (const char* dial : {"classic.bmp", "dark.bmp", "small16.bmp"}) {
    SCOPED_TRACE(dial);
    std::string bytes = test::read_file(at(std::string("share/vorn/dials/") + dial));
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == test::read_file(std::string(VORN_SOURCE_DIR "/resources/dials/") + dial));
  }
}

// The version and its date, given once in CMakeLists.txt, are what the
// manual page, the AppStream metadata, the package's changelog and the news
// say: the first line of each that begins with `lead` (the newest entry
// comes first) holds `expected`.
TEST_F(Installed, TheVersionAndItsDateAreTheSameEverywhere) {
  const std::string version = VORN_VERSION, date = VORN_RELEASE_DATE;
  struct {
    std::string file, lead, expected;
  } cases[] = {
      {at("share/man/man1/vorn.1"), ".TH ", ".TH VORN 1 " + date + " \"vorn " + version + "\""},
      {at("share/metainfo/org.vorn.vorn.metainfo.xml"), "<release ",
       "<release version=\"" + version + "\" date=\"" + date + "\"/>"},
      {VORN_SOURCE_DIR "/debian/changelog", "vorn (", "vorn (" + version + ") "},
      {VORN_SOURCE_DIR "/NEWS.md", "## ", "## " + version + " (" + date + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::istringstream in(test::read_file(c.file));
    std::string line, first;
    while (first.empty() && std::getline(in, line)) {
      size_t text = line.find_first_not_of(' ');
      if (text != std::string::npos && line.compare(text, c.lead.size(), c.lead) == 0) first = line;
    }
    EXPECT_NE(first.find(c.expected), std::string::npos)
        << "first '" << c.lead << "' line: " << first;
  }
}

// The AppStream metadata a software centre reads: valid, and naming the
// desktop entry that is installed beside it.
TEST_F(Installed, TheAppStreamMetadataIsValidAndNamesTheDesktopEntry) {
  const std::string metainfo = at("share/metainfo/org.vorn.vorn.metainfo.xml");
  std::string text = test::read_file(metainfo);
  ASSERT_FALSE(text.empty());
  const std::string launchable = "<launchable type=\"desktop-id\">vorn.desktop</launchable>";
  EXPECT_NE(text.find(launchable), std::string::npos);
  EXPECT_TRUE(std::ifstream(at("share/applications/vorn.desktop")).good());
  if (!*APPSTREAMCLI) GTEST_SKIP() << "no appstreamcli (appstream)";
  test::Process_result r =
      test::run(APPSTREAMCLI, {"validate", "--no-net", "--pedantic", metainfo});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(Installed, TheIconAtEachSizeOfTheIconTheme) {
  for (int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    std::string dir = std::to_string(size) + "x" + std::to_string(size);
    pm::Surface png;
    ASSERT_TRUE(pm::read_png(at("share/icons/hicolor/" + dir + "/apps/vorn.png"), png));
    EXPECT_EQ(png.width(), size);
    EXPECT_EQ(png.height(), size);
    // The drawing's yellow face, a fifth of the way in from a corner.
    EXPECT_EQ(png.pel(size / 5, size / 5) & 0xFFFFFF, 0xFFFF00u);
  }
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> entry_keys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  bool group = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') group = line == "[Desktop Entry]";
    size_t eq = line.find('=');
    if (group && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// An Exec value split into its arguments as a desktop does: the value's own
// escapes first, then quoting, with %f replaced by `file` (or dropped).
std::vector<std::string> exec_arguments(const std::string& value, const std::string& file) {
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char c = value[++i];
      unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      unescaped += value[i];
    }
  }
  std::vector<std::string> args;
  std::string word;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < unescaped.size(); ++i) {
    char c = unescaped[i];
    if (quoted) {
      if (c == '\\' && i + 1 < unescaped.size()) word += unescaped[++i];
      else if (c == '"') quoted = false;
      else word += c;
    } else if (c == '"') {
      quoted = in_word = true;
    } else if (c == ' ') {
      if (in_word) args.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '%' && i + 1 < unescaped.size()) {
      char code = unescaped[++i];
      if (code == '%') word += '%', in_word = true;
      else if (code == 'f' && !file.empty()) word += file, in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) args.push_back(word);
  return args;
}

TEST_F(Installed, TheDesktopEntryShowsTheGivenFileOrElseTheClassicDial) {
  std::map<std::string, std::string> keys =
      entry_keys(test::read_file(at("share/applications/vorn.desktop")));
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Icon"], "vorn");
  EXPECT_NE(keys["MimeType"].find("image/bmp;"), std::string::npos);
  EXPECT_EQ(keys["Terminal"], "false");
  ASSERT_NE(keys["Exec"].find("%f"), std::string::npos) << "a file manager's file is passed on";
  if (*DESKTOP_FILE_VALIDATE) {
    test::Process_result valid =
        test::run(DESKTOP_FILE_VALIDATE, {at("share/applications/vorn.desktop")});
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out + valid.err, "") << "the validator warns";
  }

  test::Temp_dir dir;
  std::string mine = dir.file("Mine.bmp");
  test::write_file(mine, test::solid_bmp_bytes(160, 40, 0x3060C0));
  const std::string shot = dir.file("shot.png"), ini = dir.file("profile.db");
  // A snapshot of the desktop with the clock that `program` starts on a
  // fresh profile, and the record it stored under `key` on closing.
  auto run_clock = [&](const std::string& program, const std::vector<std::string>& args,
                       const std::string& key) {
    std::remove(ini.c_str());
    test::Process_result r =
        test::run(program, args,
                  {{"VORN_DRIVER", "headless"},
                   {"VORN_HEADLESS_SIZE", "640x480"},
                   {"USER_INI", ini},
                   {"VORN_HEADLESS_SCRIPT", "wait 1500; snapshot " + shot + "; wait 100; close"}});
    pm::Surface s;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(pm::read_png(shot, s)) << program;
    pm::Profile_store store(pm::Profile_location{ini, "", "", ""});
    EXPECT_TRUE(store.read("vornek", key)) << "nothing stored for " << key;
    return s;
  };
  // The frame above a client of `width` x `height` at (50, 50): its border
  // and title bar, with the title text, and none of the dial.
  auto title_strip = [](const pm::Surface& s, int32_t width, int32_t height) {
    std::vector<uint32_t> pels;
    for (int32_t y = 50 + height; y < std::min(s.height(), 50 + height + 40); ++y)
      for (int32_t x = 0; x < std::min(s.width(), 50 + width + 20); ++x)
        pels.push_back(s.pel(x, y) & 0xFFFFFF);
    return pels;
  };
  const std::string sh = "/bin/sh";
  const std::string from_folder = "cd \"$1\" && exec \"$2\" \"$3\"";
  struct {
    std::string file;      // what the desktop hands over, or nothing
    std::string key;       // the dial the clock ran on, by its record
    uint32_t bottom_left;  // the client's bottom-left pel, as the dial has it
    int32_t width, height;
    std::string folder, name;  // where the dial is, and its name there
  } cases[] = {{"", "classic.bmp", 0xDCDFE3, 256, 256, at("share/vorn/dials"), "classic.bmp"},
               {mine, "mine.bmp", 0x3060C0, 160, 40, dir.path(), "Mine.bmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.empty() ? "started from the menu" : "opened with a file");
    std::vector<std::string> args = exec_arguments(keys["Exec"], c.file);
    ASSERT_EQ(args.size(), c.file.empty() ? 1u : 2u);
    EXPECT_EQ(args[0].rfind(prefix_->path() + "/", 0), 0u) << args[0] << " is not installed";
    ASSERT_TRUE(executable(args[0]));
    std::vector<std::string> rest(args.begin() + 1, args.end());
    pm::Surface s = run_clock(args[0], rest, c.key);
    if (HasFailure()) return;
    // The client stands at (50, 50) at its dial's size on a first start.
    EXPECT_EQ(s.pel(50, 50) & 0xFFFFFF, c.bottom_left);
    EXPECT_EQ(s.pel(50 + c.width - 1, 50) & 0xFFFFFF, c.bottom_left);
    EXPECT_NE(s.pel(50 + c.width, 50) & 0xFFFFFF, c.bottom_left) << "the dial is wider";

    // The title is the command-line text: the dial's bare name, as when
    // started from its folder, not the end of its whole path.
    const std::string bin = at("bin/vorn");
    pm::Surface bare = run_clock(sh, {"-c", from_folder, "sh", c.folder, bin, c.name}, c.key);
    pm::Surface whole = run_clock(bin, {c.folder + "/" + c.name}, c.key);
    if (HasFailure()) return;
    EXPECT_TRUE(title_strip(s, c.width, c.height) == title_strip(bare, c.width, c.height))
        << "the title is not the bare name";
    EXPECT_FALSE(title_strip(whole, c.width, c.height) == title_strip(bare, c.width, c.height))
        << "the strip does not show the title";
  }
}

}  // namespace
