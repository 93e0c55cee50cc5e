// The resource compiler as the build runs it: scripts that it must refuse,
// each with the line that is wrong, and the bytes it writes for a script that
// uses every form it accepts.
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/png.h"
#include "pm_fixture.h"

#ifndef VORN_RC
#error "VORN_RC must name the built resource compiler"
#endif

namespace {

// What one run left behind. The status stays -1 when the shell did not exit normally, so such an
// end can never pass for the exit code 0 or 1 that the tests expect.
struct Rc_run {
  int status = -1;
  std::string err;
};

// Runs the compiler with `args` in `dir`, collecting its error output.
Rc_run run_rc(const test::Temp_dir& dir, const std::string& args) {
  // Changing into the directory first lets the scripts be named without a path, so messages begin
  // with plain "t.rc:5:" and the cases can state that prefix exactly. The redirection comes after
  // the change, so rc.err lands in the same directory.
  std::string cmd = "cd '" + dir.path() + "' && '" VORN_RC "' " + args + " 2> rc.err";
  int raw = std::system(cmd.c_str());
  Rc_run r;
  // std::system gives a wait status, not an exit code, so it has to be unpacked before it is
  // compared with 1 or 0.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = test::read_file(dir.file("rc.err"));
  return r;
}

// Judged by content, so a file of no bytes counts as absent.
bool exists(const std::string& path) { return !test::read_file(path).empty(); }

// A valid icon of two by two pels, so that a test using it can fail only for some other reason.
const char* kGoodIcon = "icon 2 2\npalette\nk black\ny yellow\npels\nky\nyy\nmask opaque\n";

// One input to refuse, shared by the script cases and the icon cases; `what` only labels a
// failure.
struct Bad_script {
  const char* what;
  const char* script;
  const char* where;    // file:line the message must start with
  const char* message;  // words it must hold
};

// Each case gets a directory of its own, so an out.cpp found afterwards can only come from that
// case's run.
TEST(RcRefuses, BadScriptsWithTheirLineAndNoOutput) {
  // Lines count from 1 and include blank and comment lines: in the first case DIALOG follows MENU,
  // BEGIN, END and an empty line, hence 5. A missing END is reported at the MENU that was left
  // open, and a duplicate at its second appearance. An icon file that cannot be read is named
  // without a line.
  const Bad_script cases[] = {
      {"unknown keyword", "MENU 5\nBEGIN\nEND\n\nDIALOG 7\n",
       "t.rc:5:", "unknown keyword 'DIALOG'"},
      {"unknown keyword in a menu", "MENU 5\nBEGIN\n  MENUITEN \"A\", 10\nEND\n",
       "t.rc:3:", "unknown keyword 'MENUITEN'"},
      {"missing END", "// a menu\nMENU 5\nBEGIN\n  MENUITEM \"A\", 10\n", "t.rc:2:", "no END"},
      {"missing BEGIN", "MENU 5\n  MENUITEM \"A\", 10\nEND\n", "t.rc:2:", "expected BEGIN"},
      {"item id too large", "MENU 5\nBEGIN\n  MENUITEM \"A\", 70000\nEND\n",
       "t.rc:3:", "out of range"},
      {"item id below -1", "MENU 5\nBEGIN\n  MENUITEM \"A\", -2\nEND\n", "t.rc:3:", "out of range"},
      {"menu id 0", "\nMENU 0\nBEGIN\nEND\n", "t.rc:2:", "out of range"},
      {"undefined id name", "MENU 5\nBEGIN\n  MENUITEM \"A\", IDM_NOWHERE\nEND\n",
       "t.rc:3:", "unknown name 'IDM_NOWHERE'"},
      {"id given as text", "MENU 5\nBEGIN\n  MENUITEM \"A\", \"B\"\nEND\n",
       "t.rc:3:", "expected the item's id"},
      {"same item id twice", "MENU 5\nBEGIN\n  MENUITEM \"A\", 10\n  MENUITEM \"B\", 10\nEND\n",
       "t.rc:4:", "twice"},
      {"same menu twice", "MENU 5\nBEGIN\nEND\nMENU 5\nBEGIN\nEND\n", "t.rc:4:", "twice"},
      {"unterminated string", "MENU 5\nBEGIN\n  MENUITEM \"Close, 10\nEND\n",
       "t.rc:3:", "unterminated string"},
      {"unterminated comment", "MENU 5\n/* no end\nBEGIN\nEND\n",
       "t.rc:2:", "unterminated comment"},
      {"stray character", "MENU 5\nBEGIN\n  MENUITEM \"A\"; 10\nEND\n", "t.rc:3:", "';'"},
      {"missing include", "#include \"nothere.h\"\n", "t.rc:1:", "nothere.h"},
      {"unsupported directive", "#if 1\n", "t.rc:1:", "#if"},
      {"missing icon file", "POINTER 9 nothere.txt\n", "nothere.txt", "cannot read"},
  };
  for (const Bad_script& c : cases) {
    SCOPED_TRACE(c.what);
    test::Temp_dir dir;
    test::write_file(dir.file("t.rc"), c.script);
    Rc_run r = run_rc(dir, "t.rc out.cpp");
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 tries only the start of the text, so this fails if anything at all is
    // printed before the location.
    EXPECT_EQ(r.err.rfind(c.where, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir.file("out.cpp")));
  }
}

// The script is the same good one each time and the fault lies in the icon file it names, so
// messages must point into i.txt and not at the POINTER line.
TEST(RcRefuses, BadIconFilesWithTheirLine) {
  const Bad_script cases[] = {
      {"no size line", "palette\n", "i.txt:1:", "icon WIDTH HEIGHT"},
      {"colour outside the 16", "icon 1 1\npalette\nx 0x123456\n", "i.txt:3:", "not one of the 16"},
      {"row too short", "icon 2 2\npalette\nk black\npels\nkk\nk\nmask opaque\n",
       "i.txt:6:", "has 1 characters"},
      {"too few rows", "icon 2 2\npalette\nk black\npels\nkk\n", "i.txt:5:", "1 rows, not 2"},
      {"character not in the palette", "icon 2 1\npalette\nk black\npels\nkq\nmask opaque\n",
       "i.txt:5:", "'q' at column 2"},
      {"bad mask character", "icon 1 1\npalette\nk black\npels\nk\nmask\nx\n",
       "i.txt:7:", "mask character 'x'"},
      {"no mask", "icon 1 1\npalette\nk black\npels\nk\n", "i.txt:5:", "expected 'mask'"},
      {"size too large", "icon 300 2\n", "i.txt:1:", "icon size"},
  };
  for (const Bad_script& c : cases) {
    SCOPED_TRACE(c.what);
    test::Temp_dir dir;
    test::write_file(dir.file("t.rc"), "POINTER 9 i.txt\n");
    test::write_file(dir.file("i.txt"), c.script);
    Rc_run r = run_rc(dir, "t.rc out.cpp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.where, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir.file("out.cpp")));
  }
}

// Script and icon are both valid here, so only the arguments can cause the refusal: none, no
// output name, --png without a size, id 0, a size that is no number, and id 8 where the script
// defines only 9.
TEST(RcRefuses, BadCommandLines) {
  test::Temp_dir dir;
  test::write_file(dir.file("t.rc"), std::string("POINTER 9 i.txt\n"));
  test::write_file(dir.file("i.txt"), kGoodIcon);
  for (const char* args : {"", "t.rc", "--png 9 t.rc out.png", "--png 0 32 t.rc out.png",
                           "--png 9 x t.rc out.png", "--png 8 32 t.rc out.png"}) {
    SCOPED_TRACE(args);
    Rc_run r = run_rc(dir, args);
    EXPECT_EQ(r.status, 1);
    // Any message will do; the wording is left open.
    EXPECT_FALSE(r.err.empty());
  }
}

// The bytes of array `name` in a generated source.
std::vector<uint8_t> array_bytes(const std::string& source, const std::string& name) {
  std::vector<uint8_t> out;
  // Searches for the whole declaration, because the bare name also appears in the resource table.
  // A missing array gives an empty result, which then fails the caller's comparison.
  size_t at = source.find("const unsigned char " + name + "[] = {");
  if (at == std::string::npos) return out;
  size_t end = source.find("};", at);
  std::string body = source.substr(at, end - at);
  // Takes only two lower-case digits followed by a comma; an element written otherwise is dropped,
  // and the comparison shows it as missing.
  std::regex hex("0x([0-9a-f]{2}),");
  // The iterators refer into `body`, so it must be a named string that outlives the loop.
  for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator();
       ++it)
    out.push_back(static_cast<uint8_t>(std::stoi((*it)[1], nullptr, 16)));
  return out;
}

TEST(RcCompiles, EveryAcceptedFormIntoTheTemplateBytes) {
  test::Temp_dir dir;
  // Covers an include guard, a hexadecimal value with a comment behind it, a value in parentheses
  // and a text value that no item uses.
  test::write_file(dir.file("ids.h"),
                   "#ifndef IDS_H\n#define IDS_H\n#define IDM_MENU 0x10  /* sixteen */\n"
                   "#define IDM_A (20)\n#define TITLE \"not a number\"\n#endif\n");
  test::write_file(dir.file("t.rc"),
                   "#include \"ids.h\"\n"
                   "#define IDM_B 30\n"
                   "POINTER 7 PRELOAD \"i.txt\"\n"
                   "MENU IDM_MENU LOADONCALL MOVEABLE DISCARDABLE\n"
                   "{\n"
                   "  MENUITEM \"~A\", IDM_A  // style defaults to text\n"
                   "  MENUITEM \"B \"\"q\"\"\", IDM_B, MIS_TEXT, MIA_CHECKED | MIA_DISABLED\n"
                   "  MENUITEM SEPARATOR\n"
                   "  MENUITEM \"\", -1, MIS_SEPARATOR\n"
                   "}\n");
  test::write_file(dir.file("i.txt"),
                   "// two by two\nicon 2 2\npalette\nk black\ny 0xFFFF00\npels\nky\nyy\n"
                   "mask\n#.\n##\n");
  Rc_run r = run_rc(dir, "t.rc out.cpp");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string src = test::read_file(dir.file("out.cpp"));
  // A 16-bit item count, then for each item its style, attributes, id and text length, 16 bits
  // each with the low byte first, and the text without a terminator. The doubled quotes collapse,
  // so the second text is B, space, quote, q, quote: length 5. MENUITEM SEPARATOR alone yields id
  // -1 and MIA_DISABLED, while the spelled-out separator keeps attributes 0.
  const std::vector<uint8_t> menu = {4,
                                     0,  // items
                                     MIS_TEXT,
                                     0,
                                     0,
                                     0,
                                     20,
                                     0,
                                     2,
                                     0,
                                     '~',
                                     'A',  //
                                     MIS_TEXT,
                                     0,
                                     0,
                                     (MIA_CHECKED | MIA_DISABLED) >> 8,
                                     30,
                                     0,
                                     5,
                                     0,  //
                                     'B',
                                     ' ',
                                     '"',
                                     'q',
                                     '"',  //
                                     MIS_SEPARATOR,
                                     0,
                                     0,
                                     MIA_DISABLED >> 8,
                                     0xFF,
                                     0xFF,
                                     0,
                                     0,  //
                                     MIS_SEPARATOR,
                                     0,
                                     0,
                                     0,
                                     0xFF,
                                     0xFF,
                                     0,
                                     0};
  // The array is named by the id's decimal value: IDM_MENU is 0x10, hence 16.
  EXPECT_EQ(array_bytes(src, "menu_16"), menu);
  // Rows bottom up: the bottom row (yellow, yellow) first, then (black, yellow).
  std::vector<uint8_t> icon = {2, 0, 2, 0};
  // Each pel takes four bytes, lowest first, so yellow becomes 00 FF FF 00.
  for (uint32_t p : {0xFFFF00u, 0xFFFF00u, 0u, 0xFFFF00u})
    for (int s = 0; s < 32; s += 8) icon.push_back(static_cast<uint8_t>(p >> s));
  // One byte per mask pel, 1 for '#', in the same bottom-up order: "##" gives 1, 1 and then "#."
  // gives 1, 0.
  for (uint8_t m : {1, 1, 1, 0}) icon.push_back(m);
  EXPECT_EQ(array_bytes(src, "pointer_7"), icon);
  EXPECT_NE(src.find("{RT_MENU, 16, menu_16, sizeof menu_16}"), std::string::npos);
  EXPECT_NE(src.find("{RT_POINTER, 7, pointer_7, sizeof pointer_7}"), std::string::npos);
  EXPECT_NE(src.find("*count = 2;"), std::string::npos);
}

// The PNG for the icon theme shows each pel of the icon as a square block,
// the top row at the top.
TEST(RcCompiles, IconPngIsTheIconScaledByWholeBlocks) {
  test::Temp_dir dir;
  test::write_file(dir.file("t.rc"), std::string("POINTER 9 i.txt\n"));
  test::write_file(dir.file("i.txt"),
                   "icon 3 2\npalette\nk black\ny yellow\nt teal\npels\nkyt\nttk\nmask opaque\n");
  // Here 9 is the icon's id and 12 the side of the picture, so three columns and two rows become
  // blocks 4 pels wide and 6 high.
  Rc_run r = run_rc(dir, "--png 9 12 t.rc out.png");
  ASSERT_EQ(r.status, 0) << r.err;
  pm::Surface png;
  // These checks stop the test early, so the loop below never reads outside the picture.
  ASSERT_TRUE(pm::read_png(dir.file("out.png"), png));
  ASSERT_EQ(png.width(), 12);
  ASSERT_EQ(png.height(), 12);
  // Surfaces count rows from the bottom; the icon's top row is the upper half.
  const uint32_t rows[2][3] = {{0x000000, 0xFFFF00, 0x008080}, {0x008080, 0x008080, 0}};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // For example, pel (5, 7) lies in the upper half and in column 5 / 4 = 1, so it must be
      // yellow.
      uint32_t want = rows[y >= 6 ? 0 : 1][x / 4];
      EXPECT_EQ(png.pel(x, y) & 0xFFFFFF, want) << x << "," << y;
    }
}

}  // namespace
