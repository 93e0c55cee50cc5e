/*
 * Builds the clock window over a per-test profile file and drives it through posted messages and
 * injected input. Set-up points USER_INI into the temporary folder before the base fixture starts,
 * and tear-down clears it once the base has finished. Helpers read and write records under
 * "vornek", gather message box texts and pack settings into bytes.
 */
#include "program_fixture.h"

#include <cstdlib>

#include "bmp_bytes.h"
#include "prf/profile_store.h"
#include "win/win_state.h"

namespace test {

std::unique_ptr<Clock_window> Program_test::start(const std::string& path) {
  // The window gets a pointer into this string, so a second call replaces the text an earlier
  // window was given.
  file = path;
  return std::make_unique<Clock_window>(
      HWND_DESKTOP, WS_VISIBLE | WS_ANIMATE,
      FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST,
      file.data());
}

void Program_test::SetUp() {
  ini = dir.file("user.ini.db");
  setenv("USER_INI", ini.c_str(), 1);
  pm::profile_reset_for_tests();
  Clock_test::SetUp();
}

void Program_test::TearDown() {
  Clock_test::TearDown();
  unsetenv("USER_INI");
  pm::profile_reset_for_tests();
}

std::string Program_test::make_bmp(const std::string& name, int w, int h, uint32_t rgb) {
  std::string path = dir.file(name);
  write_file(path, solid_bmp_bytes(w, h, rgb));
  return path;
}

std::string Program_test::record(const std::string& key) {
  ULONG size = 0;
  // The first query sizes the buffer and the second fills it. An empty result can mean a missing
  // key, a failed read or a record of no bytes.
  if (!PrfQueryProfileSize(HINI_USERPROFILE, "vornek", key.c_str(), &size)) return "";
  std::string out(size, '\0');
  if (!PrfQueryProfileData(HINI_USERPROFILE, "vornek", key.c_str(), out.data(), &size)) return "";
  out.resize(size);
  return out;
}

void Program_test::store(const std::string& key, const std::string& bytes) {
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", key.c_str(), bytes.data(),
                                  static_cast<ULONG>(bytes.size())));
}

std::vector<std::string> Program_test::message_box_texts() {
  std::vector<std::string> out;
  for (HWND h : pm::state().desktop_children) {
    pm::Window* w = pm::find_window(h);
    if (!w || w->cls->name != "#msgbox" || !(w->style & WS_VISIBLE)) continue;
    std::string all = w->text;
    for (HWND c : w->children)
      if (pm::Window* cw = pm::find_window(c)) all += "\n" + cw->text;
    out.push_back(all);
  }
  return out;
}

std::string settings_bytes(LONG x0, LONG y0, LONG x1, LONG y1, unsigned char seconds,
                           unsigned char titlebar) {
  std::string s(18, '\0');
  LONG v[4] = {x0, y0, x1, y1};
  // Coordinates go low byte first: 300 is 0x12C and becomes 2C 01 00 00. The cast to ULONG makes
  // shifting a negative value plain, so -1 becomes four FF bytes.
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b)
      s[i * 4 + b] = static_cast<char>(static_cast<ULONG>(v[i]) >> (8 * b));
  s[16] = static_cast<char>(seconds);
  s[17] = static_cast<char>(titlebar);
  return s;
}

}  // namespace test

namespace test {

RECTL Program_test::client_rect(Clock_window& c) {
  RECTL r;
  c.get_client_rect(r);
  return r;
}

void Program_test::close(Clock_window& c) {
  WinPostMsg(c.client, WM_CLOSE, 0, 0);
  // WinGetMsg returns false on WM_QUIT, so the loop relies on the close leading to that message.
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
}

void Program_test::choose_from_menu(Clock_window& c, USHORT id) {
  // A point 10 pels in from the client's lower left corner, mapped to the desktop because clicks
  // are injected there.
  POINTL centre{10, 10};
  WinMapWindowPoints(c.client, HWND_DESKTOP, &centre, 1);
  display->inject_click(centre.x, centre.y, 2);
  run_for(50);
  // No item is selected when the menu opens; Down goes to the first one and
  // skips the separator.
  int downs = id == IDM_TITLEBAR ? 1 : id == IDM_SECONDS ? 2 : 3;
  // IDM_SECONDS takes two presses; an id other than the two named above takes three.
  for (int i = 0; i < downs; ++i) display->inject_key(VK_DOWN);
  display->inject_key(VK_NEWLINE, '\r');
  run_for(50);
}

}  // namespace test
