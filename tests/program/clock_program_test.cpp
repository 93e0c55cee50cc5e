// The clock window as the program builds and uses it: placement from the
// bitmap or the stored record, the menu's commands, closing, a failed start,
// and dropping other bitmaps on it.
#include <sys/stat.h>

#include <memory>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "clock/settings.h"
#include "gpi/bitmap.h"
#include "program_fixture.h"

namespace {

using test::settings_bytes;

// Tests build the clock with start(), queue input through menus, posted messages or the display,
// and let it take effect in run_for() or close_and_run(); what the clock wrote is then read back
// with record(). An expectation placed before the loop has run would still see the old state.
class Program : public test::Program_test {
 protected:
  // TRUE in the high word makes the menu search its submenus too, and the MIA_CHECKED mask limits
  // the reply to that one bit, so anything nonzero means checked.
  bool checked(Clock_window& c, USHORT id) {
    return SHORT1FROMMR(WinSendMsg(c.menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                   MPFROMSHORT(MIA_CHECKED))) != 0;
  }
  // Delivers WM_CLOSE as the loop would and runs until WM_QUIT.
  void close_and_run(Clock_window& c) {
    // WinGetMsg returns FALSE on WM_QUIT, which ends the loop. Nothing is posted here and there is
    // no time limit, so the caller must have set the closing going first or the test hangs.
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  }
};

// Sides come in the order left, bottom, right, top, as in RECTL, with y growing upwards from the
// bottom of the desktop.
void expect_rect(const RECTL& r, LONG x0, LONG y0, LONG x1, LONG y1) {
  EXPECT_EQ(r.xLeft, x0);
  EXPECT_EQ(r.yBottom, y0);
  EXPECT_EQ(r.xRight, x1);
  EXPECT_EQ(r.yTop, y1);
}

TEST_F(Program, FirstStartPlacesTheClientAtFiftyFiftyAtTheBitmapSize) {
  auto c = start(make_bmp("Face.bmp", 120, 90, 0x336699));
  ASSERT_NE(c->bitmap, 0u);
  // The client, not the frame, sits at 50, 50: 50 + 120 = 170 and 50 + 90 = 140.
  expect_rect(client_rect(*c), 50, 50, 170, 140);
  EXPECT_TRUE(checked(*c, IDM_SECONDS));
  EXPECT_TRUE(checked(*c, IDM_TITLEBAR));
  EXPECT_NE(WinWindowFromID(c->frame, FID_TITLEBAR), 0u);
  EXPECT_TRUE(WinIsWindowVisible(c->frame));
  char title[300];
  WinQueryWindowText(c->frame, sizeof title, title);
  EXPECT_EQ(std::string(title), file);
  run_for(1500);
  EXPECT_NE(c->last_second, -1);      // ticking
  EXPECT_EQ(record("face.bmp"), "");  // nothing stored before closing
}

TEST_F(Program, TitlebarTwiceLeavesTheClientWhereItWas) {
  auto c = start(make_bmp("t.bmp", 100, 80, 0x808080));
  run_for(100);
  // The first pass hides the title bar and the second brings it back. The client must stay at 50,
  // 50 to 150, 130 both times, so it is the frame that changes size around it.
  for (int i = 0; i < 2; ++i) {
    choose_from_menu(*c, IDM_TITLEBAR);
    expect_rect(client_rect(*c), 50, 50, 150, 130);
    bool shown = i == 1;
    EXPECT_EQ(WinWindowFromID(c->frame, FID_TITLEBAR) != 0, shown);
    EXPECT_EQ(c->show_titlebar, shown ? 1 : 0);
    EXPECT_EQ(checked(*c, IDM_TITLEBAR), shown);
    POINTL origin{0, 0};
    WinMapWindowPoints(c->client, HWND_DESKTOP, &origin, 1);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 50);
  }
}

TEST_F(Program, SecondsOffAndOn) {
  auto c = start(make_bmp("s.bmp", 100, 100, 0x404040));
  run_for(2000);
  choose_from_menu(*c, IDM_SECONDS);
  EXPECT_EQ(c->show_seconds, 0);
  EXPECT_FALSE(checked(*c, IDM_SECONDS));
  // Lets the repaint that removes the second hand finish, so that the snapshot below is of the
  // settled picture.
  run_for(100);
  auto before = test::client_pels(c->client);
  // The faked time has to move on, or unchanged pels would prove nothing about the ticks.
  test::fake_now += 1;
  run_for(1000);
  EXPECT_EQ(test::client_pels(c->client), before);  // ticks draw nothing now
  choose_from_menu(*c, IDM_SECONDS);
  EXPECT_EQ(c->show_seconds, 1);
  EXPECT_TRUE(checked(*c, IDM_SECONDS));
  test::fake_now += 1;
  run_for(1000);
  EXPECT_NE(test::client_pels(c->client), before);  // the second hand is back
}

TEST_F(Program, CloseStoresTheRecordUnderTheBaseName) {
  auto c = start(make_bmp("Dial.BMP", 64, 48, 0x112233));
  run_for(100);
  choose_from_menu(*c, IDM_CLOSE);
  close_and_run(*c);
  // The file is Dial.BMP, yet its record is looked up in lower case and without the directory. The
  // numbers are the client's left, bottom, right and top (50 + 64 = 114, 50 + 48 = 98), then the
  // seconds flag and the title bar flag.
  EXPECT_EQ(record("dial.bmp"), settings_bytes(50, 50, 114, 98, 1, 1));
}

TEST_F(Program, SavingTheDesktopSessionStoresTheRecordAndTheClockGoesOn) {
  auto c = start(make_bmp("session.bmp", 64, 48, 0x112233));
  run_for(100);
  // Turning the seconds off makes the expected record differ from the first-start flags, so it
  // shows that the current state is what gets written.
  choose_from_menu(*c, IDM_SECONDS);
  pm::Native native = pm::find_window(c->frame)->native;
  display->inject([](pm::Input_sink& s) { s.save_requested(); });
  run_for(1500);
  EXPECT_EQ(record("session.bmp"), settings_bytes(50, 50, 114, 98, 0, 1));
  EXPECT_NE(display->native(native), nullptr) << "saving is not closing";
  EXPECT_NE(c->last_second, -1) << "still ticking";
}

TEST_F(Program, CloseFromTheSystemMenuStoresTheRecordToo) {
  auto c = start(make_bmp("sys.bmp", 64, 48, 0x112233));
  run_for(100);
  WinPostMsg(c->frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
  close_and_run(*c);
  EXPECT_EQ(record("sys.bmp"), settings_bytes(50, 50, 114, 98, 1, 1));
}

TEST_F(Program, StoredRecordWithTheTitleBarOffRestoresExactly) {
  // The stored client is 200 x 150 while the bitmap is 64 x 48, so a start that took its size from
  // the bitmap would be noticed.
  store("r.bmp", settings_bytes(300, 200, 500, 350, 0, 0));
  auto c = start(make_bmp("r.bmp", 64, 48, 0x112233));
  expect_rect(client_rect(*c), 300, 200, 500, 350);
  EXPECT_EQ(WinWindowFromID(c->frame, FID_TITLEBAR), 0u);
  EXPECT_FALSE(checked(*c, IDM_TITLEBAR));
  EXPECT_FALSE(checked(*c, IDM_SECONDS));
  POINTL origin{0, 0};
  WinMapWindowPoints(c->client, HWND_DESKTOP, &origin, 1);
  EXPECT_EQ(origin.x, 300);
  EXPECT_EQ(origin.y, 200);
  WinPostMsg(c->client, WM_CLOSE, 0, 0);
  close_and_run(*c);
  EXPECT_EQ(record("r.bmp"), settings_bytes(300, 200, 500, 350, 0, 0));
}

TEST_F(Program, FlagBytesOfTwoCountAsOnAndAreKept) {
  // A flag of 2 tells a test for nonzero from a comparison with 1, and reading it back as 2 shows
  // that the byte is not reduced to 0 or 1 on the way.
  store("two.bmp", settings_bytes(10, 10, 110, 110, 2, 2));
  auto c = start(make_bmp("two.bmp", 64, 48, 0x112233));
  EXPECT_TRUE(checked(*c, IDM_SECONDS));
  EXPECT_TRUE(checked(*c, IDM_TITLEBAR));
  EXPECT_NE(WinWindowFromID(c->frame, FID_TITLEBAR), 0u);
  WinPostMsg(c->client, WM_CLOSE, 0, 0);
  close_and_run(*c);
  EXPECT_EQ(record("two.bmp"), settings_bytes(10, 10, 110, 110, 2, 2));
}

TEST_F(Program, ARecordOfAnotherSizeIsIgnored) {
  // With the record refused, placement falls back to that of a first start: 50 + 64 = 114 and 50 +
  // 48 = 98.
  store("short.bmp", std::string(16, '\x05'));
  auto c = start(make_bmp("short.bmp", 64, 48, 0x112233));
  expect_rect(client_rect(*c), 50, 50, 114, 98);
}

TEST_F(Program, AFailedStartShowsTheBoxAndLeavesTheProfileAsItWas) {
  store("gone.bmp", settings_bytes(1, 2, 3, 4, 0, 1));
  std::string before = test::read_file(ini);
  std::vector<std::string> seen;
  // Both events are queued before start() because it does not return until the box is dismissed.
  // The first reads the box while it is up, the second presses Enter to close it; in the other
  // order there would be no text left to read.
  display->inject([&](pm::Input_sink&) { seen = message_box_texts(); });
  display->inject_key(VK_NEWLINE, '\r');
  auto c = start(dir.file("gone.bmp"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("Vorn.exe"), std::string::npos);
  EXPECT_NE(seen[0].find("Can't open '" + file + "'."), std::string::npos) << seen[0];
  EXPECT_EQ(c->bitmap, 0u);
  close_and_run(*c);  // the close it posted to itself
  // The clock is destroyed before the profile is compared, so a write made during destruction
  // would show up as well. The comparison covers the whole file, not just this record.
  c.reset();
  EXPECT_EQ(test::read_file(ini), before);
}

TEST_F(Program, AFailedStartWritesNoNewRecord) {
  display->inject_key(VK_ESC);
  auto c = start(dir.file("missing.bmp"));
  close_and_run(*c);
  EXPECT_EQ(record("missing.bmp"), "");
}

class Drops : public Program {
 protected:
  // A point near the middle of the 64 x 64 clients used here, mapped to desktop coordinates
  // because the display injects drags there.
  POINTL centre(Clock_window& c) {
    POINTL p{30, 30};
    WinMapWindowPoints(c.client, HWND_DESKTOP, &p, 1);
    return p;
  }
  // Injecting only queues the drag; run_for() lets the clock answer it, and the display keeps that
  // answer for the caller.
  int drag(Clock_window& c, std::vector<std::string> paths) {
    std::vector<pm::Drag_entry> entries;
    for (auto& p : paths) entries.push_back({true, p});
    POINTL p = centre(c);
    display->inject_drag_and_drop(p.x, p.y, entries);
    run_for(20);
    return display->last_drag_answer();
  }
};

TEST_F(Drops, TwoFilesOrATextFileAreRefused) {
  auto c = start(make_bmp("d.bmp", 64, 64, 0x112233));
  HBITMAP old = c->bitmap;
  // Both files are good bitmaps, so the refusal can come only from there being two of them.
  std::string a = make_bmp("a.bmp", 8, 8, 0xff0000), b = make_bmp("b.bmp", 8, 8, 0x00ff00);
  EXPECT_EQ(drag(*c, {a, b}), DOR_NEVERDROP);
  std::string text = dir.file("notes.txt");
  test::write_file(text, "hello");
  EXPECT_EQ(drag(*c, {text}), DOR_NEVERDROP);
  EXPECT_FALSE(display->last_drop_taken());
  EXPECT_EQ(c->bitmap, old);
}

TEST_F(Drops, AGoodDropReplacesTheDialAndDeletesTheOldBitmap) {
  auto c = start(make_bmp("d.bmp", 64, 64, 0x112233));
  run_for(1100);
  HBITMAP first = c->bitmap;
  RECTL before = client_rect(*c);
  // Three drops in a row check that a bitmap which itself came from a drop is deleted in its turn,
  // not just the one loaded at the start.
  for (uint32_t colour : {0xff0000u, 0x00ff00u, 0x0000ffu}) {
    HBITMAP old = c->bitmap;
    // The colour in decimal gives each file its own name, for example n255.bmp for 0x0000ff.
    std::string p =
        make_bmp(std::string("n").append(std::to_string(colour)) + ".bmp", 8, 8, colour);
    EXPECT_EQ(drag(*c, {p}), DOR_DROP);
    EXPECT_TRUE(display->last_drop_taken());
    EXPECT_NE(c->bitmap, old);
    EXPECT_EQ(pm::bitmap_pixels(old), nullptr);  // deleted
    run_for(50);
    // This pel lies near the client's corner, where the dial shows with no hand over it.
    EXPECT_EQ(test::client_pel(c->client, 3, 3), colour);
  }
  EXPECT_EQ(pm::bitmap_pixels(first), nullptr);
  RECTL after = client_rect(*c);
  EXPECT_EQ(after.xLeft, before.xLeft);
  EXPECT_EQ(after.xRight, before.xRight);
  EXPECT_EQ(c->bitmap_file, file.data());  // still the command line's file
}

// A dropped file that cannot be read: not a bitmap, missing, or a named
// pipe (which must not stop the clock in open()). The box names the whole
// path, the old dial stays, and the drag source has heard that the drop
// failed while the box is still up, not once it is dismissed.
TEST_F(Drops, ABadDropShowsTheBoxWithTheWholePathAndTellsTheSourceAtOnce) {
  auto c = start(make_bmp("d.bmp", 64, 64, 0x112233));
  HBITMAP old = c->bitmap;
  // A file that is no bitmap at all, one whose pels would be its own
  // headers, 60 bytes of run-length file that claim 67 million pels, a
  // missing file and a named pipe.
  std::string offset_zero = test::solid_bmp_bytes(8, 8, 0x445566);
  // In a bitmap file the four bytes at 10 give the offset of the pels from the start of the file.
  // Replacing four bytes with four keeps the rest in place.
  offset_zero.replace(10, 4, std::string(4, '\0'));
  // These 54 bytes and the 6 appended below make up the 60; whatever the header array does not
  // cover stays zero.
  std::string huge(54, '\0');
  const unsigned char header[] = {'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0, 40, 0, 0,
                                  0,   1,   0,  0, 0, 0, 0, 0, 4, 1, 0,  8, 0, 1, 0,  0, 0};
  huge.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
  huge[46] = 1;  // one colour used: the table ends at 58, where the data start
  // The length is passed because the literal begins with a NUL, at which a plain conversion would
  // stop and append nothing.
  huge += std::string("\x00\x00\x00\x00\x00\x01", 6);
  // clang-format off
  const std::pair<const char*, std::string> files[] = {
      {"broken.bmp", "BMnot really"}, {"offset-zero.bmp", offset_zero}, {"huge.bmp", huge}};
  // clang-format on
  std::vector<std::string> bad_files;
  for (const auto& [name, bytes] : files) {
    bad_files.push_back(dir.file(name));
    test::write_file(bad_files.back(), bytes);
  }
  bad_files.push_back(dir.file("missing.bmp"));
  std::string pipe = dir.file("pipe.bmp");
  // Nobody writes to this pipe, so a blocking open for reading would wait for ever.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  bad_files.push_back(pipe);
  for (const std::string& bad : bad_files) {
    SCOPED_TRACE(bad);
    std::vector<std::string> seen;
    // Both start as the opposite of what is expected, so the checks fail if the callback does not
    // run.
    bool answered = false, taken = true;
    POINTL p = centre(*c);
    display->inject_drag_and_drop(p.x, p.y, {{true, bad}});
    // Runs while the box is up, between the drop and the Enter key queued after it, which is the
    // moment at which the source must already have its answer.
    display->inject([&](pm::Input_sink&) {
      seen = message_box_texts();
      answered = display->drop_answered();
      taken = display->last_drop_taken();
    });
    display->inject_key(VK_NEWLINE, '\r');
    run_for(50);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Can't open '" + bad + "'."), std::string::npos) << seen[0];
    EXPECT_TRUE(answered) << "the source hears nothing while the box is up";
    EXPECT_FALSE(taken);
    EXPECT_FALSE(display->last_drop_taken()) << "told it worked after all";
    EXPECT_TRUE(message_box_texts().empty());
    EXPECT_EQ(c->bitmap, old);
    // The same handle could still name a deleted bitmap, so its pels are checked too.
    EXPECT_NE(pm::bitmap_pixels(old), nullptr);
  }
  c->last_minute = 99;  // no minute: the next tick paints and overwrites it
  run_for(1100);
  EXPECT_NE(c->last_minute, 99) << "the clock stopped ticking";
}

TEST_F(Drops, AfterADropTheRecordStaysKeyedByTheCommandLineFile) {
  auto c = start(make_bmp("keep.bmp", 64, 64, 0x112233));
  EXPECT_EQ(drag(*c, {make_bmp("other.bmp", 32, 32, 0xffffff)}), DOR_DROP);
  WinPostMsg(c->client, WM_CLOSE, 0, 0);
  close_and_run(*c);
  // The client keeps the 64 x 64 of the first dial (50 + 64 = 114) although the dropped bitmap is
  // 32 x 32.
  EXPECT_EQ(record("keep.bmp"), settings_bytes(50, 50, 114, 114, 1, 1));
  EXPECT_EQ(record("other.bmp"), "");
}

}  // namespace
