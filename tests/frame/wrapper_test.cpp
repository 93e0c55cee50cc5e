// The window wrapper: one class for all objects, messages routed to the
// owning object, default processing before attachment and during
// destruction, and the loop ending on WM_QUIT.
#include <vector>

#include <gtest/gtest.h>

#include "frame/os2win.h"
#include "pm_fixture.h"

namespace {

struct Recorder : OS2_window {
  std::vector<ULONG> seen;
  bool* destroyed_flag = nullptr;
  Recorder(ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER)
      : OS2_window(HWND_DESKTOP, WS_VISIBLE, flags, const_cast<char*>("recorder")) {}
  ~Recorder() override {}
  MRESULT events(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override {
    seen.push_back(msg);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
};

class Wrapper : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    OS2_window::hab = hab;
    OS2_window::hmq = hmq;
  }
};

TEST_F(Wrapper, TwoObjectsShareOneClassAndOneLoop) {
  Recorder a, b;
  EXPECT_EQ(OS2_window::registered, 1);
  ASSERT_NE(a.client, b.client);
  EXPECT_EQ(WinQueryWindowPtr(a.client, 0), &a);
  EXPECT_EQ(WinQueryWindowPtr(b.client, 0), &b);
  WinPostMsg(a.client, WM_USER + 1, 0, 0);
  WinPostMsg(b.client, WM_USER + 2, 0, 0);
  WinPostMsg(b.client, WM_CLOSE, 0, 0);  // either window's close ends the loop for both
  WinPostMsg(a.client, WM_USER + 3, 0, 0);
  OS2_window::process_events();
  EXPECT_NE(std::find(a.seen.begin(), a.seen.end(), WM_USER + 1), a.seen.end());
  EXPECT_NE(std::find(a.seen.begin(), a.seen.end(), WM_USER + 3), a.seen.end());
  EXPECT_NE(std::find(b.seen.begin(), b.seen.end(), WM_USER + 2), b.seen.end());
  EXPECT_EQ(std::count(a.seen.begin(), a.seen.end(), WM_USER + 2), 0);
}

TEST_F(Wrapper, MessagesDuringCreationGetDefaultProcessing) {
  Recorder r;
  // WM_CREATE and the creation's WM_SHOW came before the object was attached.
  EXPECT_EQ(std::count(r.seen.begin(), r.seen.end(), WM_CREATE), 0);
  EXPECT_EQ(std::count(r.seen.begin(), r.seen.end(), WM_SHOW), 0);
  WinSendMsg(r.client, WM_USER, 0, 0);
  EXPECT_EQ(r.seen.back(), static_cast<ULONG>(WM_USER));
}

TEST_F(Wrapper, QuitPostedBeforeAnyWindowEndsTheLoop) {
  WinPostMsg(0, WM_QUIT, 0, 0);
  OS2_window::process_events();  // returns instead of waiting for ever
  SUCCEED();
}

TEST_F(Wrapper, CallersFlagsStayAsTheyWere) {
  ULONG flags =
      FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;
  const ULONG before = flags;
  OS2_window w(HWND_DESKTOP, WS_VISIBLE, flags, const_cast<char*>("flags"));
  EXPECT_EQ(flags, before);
  EXPECT_NE(WinWindowFromID(w.frame, FID_TITLEBAR), 0u);
  EXPECT_NE(WinWindowFromID(w.frame, FID_MINMAX), 0u);
}

// Logs into storage that outlives the object, to see what reaches the
// derived class while the base destructor destroys the windows.
struct Spy : OS2_window {
  static std::vector<ULONG> log;
  Spy() : OS2_window(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR, const_cast<char*>("spy")) {}
  MRESULT events(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override {
    log.push_back(msg);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
};
std::vector<ULONG> Spy::log;

TEST_F(Wrapper, DerivedEventsSeeNothingOfTheDestruction) {
  auto* spy = new Spy;
  HWND frame = spy->frame, client = spy->client;
  WinSendMsg(client, WM_USER, 0, 0);
  ASSERT_EQ(Spy::log.back(), static_cast<ULONG>(WM_USER));  // attached while alive
  Spy::log.clear();
  delete spy;
  EXPECT_TRUE(Spy::log.empty());
  EXPECT_FALSE(WinIsWindow(hab, frame));
  EXPECT_FALSE(WinIsWindow(hab, client));
}

TEST_F(Wrapper, APlainWindowIsAWorkingFrame) {
  OS2_window w(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, const_cast<char*>("plain"));
  WinSetWindowPos(w.frame, 0, 10, 10, 120, 100, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  EXPECT_EQ(WinSendMsg(w.client, WM_USER, 0, 0), MRVOID);
  RECTL r;
  EXPECT_TRUE(WinQueryUpdateRect(w.client, &r));  // sized, so to be painted
  run_pending();
  EXPECT_FALSE(WinQueryUpdateRect(w.client, &r));  // painted by default processing
  WinPostMsg(w.client, WM_CLOSE, 0, 0);
  OS2_window::process_events();  // default WM_CLOSE processing posts WM_QUIT
  WinQueryWindowRect(w.client, &r);
  EXPECT_EQ(r.xRight, 120 - 8);
}

}  // namespace
