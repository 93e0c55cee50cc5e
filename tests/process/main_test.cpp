// The program as a user starts it: its command line, its exit status, and
// the profile it leaves, running on the headless display with a script of
// user actions.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "pm_fixture.h"
#include "prf/profile_store.h"
#include "program_fixture.h"
#include "run_process.h"

namespace {

using test::run;
using test::vorn_binary;

class Main : public ::testing::Test {
 protected:
  std::map<std::string, std::string> env(const std::string& script) {
    return {{"VORN_DRIVER", "headless"},
            {"VORN_HEADLESS_SCRIPT", script},
            {"USER_INI", ini},
            {"TZ", "UTC"}};
  }
  std::string bmp(const std::string& name, int w = 40, int h = 30) {
    std::string path = dir.file(name);
    test::write_file(path, test::solid_bmp_bytes(w, h, 0));
    return path;
  }
  std::string stored(const std::string& key) {
    setenv("USER_INI", ini.c_str(), 1);
    pm::profile_reset_for_tests();
    ULONG size = 64;
    char buf[64];
    bool ok = PrfQueryProfileData(HINI_USERPROFILE, "vornek", key.c_str(), buf, &size);
    unsetenv("USER_INI");
    pm::profile_reset_for_tests();
    return ok ? std::string(buf, size) : "";
  }
  test::Temp_dir dir;
  std::string ini = dir.file("profile.db");
};

TEST_F(Main, WithoutAnArgumentPrintsTheUsageAndFails) {
  auto r = run(vorn_binary(), {});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Usage:  vorn <bitmap file>\n");
  EXPECT_EQ(r.out, "");
}

// Without a display the program says so where it connects, before any
// window or profile is touched, and ends with status 1.
TEST_F(Main, WithoutADisplayItSaysSoAndEndsWithOne) {
  std::string face = bmp("Face.bmp");
  for (const char* display : {"", ":no-such-display"}) {
    SCOPED_TRACE(display);
    auto r = run(vorn_binary(), {face},
                 {{"VORN_DRIVER", "x11"}, {"DISPLAY", display}, {"USER_INI", ini}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("vorn: cannot open display", 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(ini)) << "the profile was touched";
  }
}

TEST_F(Main, ClosingStoresTheRecordAndExitsWithZero) {
  std::string face = bmp("Face.bmp");
  auto r = run(vorn_binary(), {face, "ignored", "also ignored"}, env("wait 2500; close"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(stored("face.bmp"), test::settings_bytes(50, 50, 90, 80, 1, 1));
}

TEST_F(Main, AMissingFileShowsTheBoxAndStillExitsWithZero) {
  auto r = run(vorn_binary(), {dir.file("none.bmp")}, env("wait 100; key Return"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored("none.bmp"), "");
}

// The man page promises that SIGTERM, SIGHUP and SIGINT close the clock
// and end it with 0, also while the box of a failed start is all there is.
TEST_F(Main, ASignalClosesTheBoxOfAFailedStartAndExitsWithZero) {
  for (const char* name : {"TERM", "HUP", "INT"}) {
    SCOPED_TRACE(name);
    auto r =
        run(vorn_binary(), {dir.file("none.bmp")}, env(std::string("wait 1000; signal ") + name));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(stored("none.bmp"), "");
  }
}

// A named pipe as the dial must not hold the start in open(): the box comes
// up, Return dismisses it, and the program ends as for any unreadable file.
// The libraries the program uses are linked, so the loader (and the
// packaging tools) see each of them: a missing one or a changed soname stops
// the start with the loader's message instead of a clock without text or
// stretching. Nothing more is pulled in: libdl's calls are libc's now.
TEST_F(Main, TheLibrariesItUsesAreLinkedAndNoOthers) {
  auto r = run(vorn_binary(), {}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
  ASSERT_EQ(r.status, 0);
  ASSERT_NE(r.out.find("libc.so"), std::string::npos) << r.out;  // the loader did list them
  EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
  for (const char* used : {"libfreetype.so", "libfontconfig.so", "libharfbuzz.so", "libfribidi.so",
                           "libpixman-1.so", "libpng16.so", "libsqlite3.so"})
    EXPECT_NE(r.out.find(used), std::string::npos) << used << " not in\n" << r.out;
  for (const char* unused : {"libdl.so"})
    EXPECT_EQ(r.out.find(unused), std::string::npos) << unused << " in\n" << r.out;
}

// The font is whatever fontconfig finds for DejaVu Sans, never a file at a
// fixed place: under a configuration that knows no fonts the title has no
// text, which one line on stderr says, and the clock runs and closes as ever.
TEST_F(Main, TheFontIsFoundThroughFontconfig) {
  const std::string none = dir.file("no-fonts.conf");
  test::write_file(none, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + dir.file("cache") +
                             "</cachedir></fontconfig>\n");
  std::string face = bmp("Face.bmp", 200, 100);  // room for its name in the title
  struct {
    const char* config;  // FONTCONFIG_FILE, or the system's
    std::string err;
  } cases[] = {
      {"", ""},
      {"none", "vorn: text is not drawn: no font found (DejaVu Sans through fontconfig)\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.config ? c.config : "the system's configuration");
    auto e = env("wait 500; close");
    if (*c.config) e["FONTCONFIG_FILE"] = none;
    auto r = run(vorn_binary(), {face}, e);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(stored("face.bmp").size(), 18u);
  }
}

TEST_F(Main, ANamedPipeAsTheDialShowsTheBoxAndExitsWithZero) {
  const std::string pipe = dir.file("pipe.bmp");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  auto r = run(vorn_binary(), {pipe}, env("wait 100; key Return"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored("pipe.bmp"), "");
}

TEST_F(Main, TheSameBaseNameFromAnotherFolderFindsTheRecord) {
  std::string face = bmp("Dial.bmp", 40, 30);
  // Placed by the first run; moved by hand in the record; found by the second.
  run(vorn_binary(), {face}, env("wait 500; close"));
  setenv("USER_INI", ini.c_str(), 1);
  pm::profile_reset_for_tests();
  std::string moved = test::settings_bytes(400, 300, 440, 330, 0, 1);
  PrfWriteProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", moved.data(), 18);
  unsetenv("USER_INI");
  pm::profile_reset_for_tests();
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::copy_file(face, dir.file("sub/DIAL.BMP"));
  auto r = run(vorn_binary(), {dir.file("sub/DIAL.BMP")}, env("wait 500; close"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored("dial.bmp"), moved);
}

TEST_F(Main, EightClocksClosingAtOnceAllLeaveTheirRecords) {
  std::vector<test::Child> children;
  for (int i = 0; i < 8; ++i)
    children.push_back(test::spawn(vorn_binary(), {bmp("clock" + std::to_string(i) + ".bmp")},
                                   env("wait 1000; close")));
  for (auto& c : children) {
    auto r = test::wait_for(c);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(stored("clock" + std::to_string(i) + ".bmp"),
              test::settings_bytes(50, 50, 90, 80, 1, 1))
        << i;
}

}  // namespace
