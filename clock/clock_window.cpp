// Building the clock window and answering its messages.
#include "clock/clock_window.h"

#include "bitmap/readbm.h"
#include "clock/settings.h"

// The null handles and zero sizes stay in force when the constructor returns early, for example
// with no menu loaded. The last_ fields start at -1, which no hour, minute or second equals.
void Clock_window::set_defaults(char* file) {
  hdc = NULLHANDLE;
  hps = NULLHANDLE;
  titlebar = NULLHANDLE;
  sysmenu = NULLHANDLE;
  minmax = NULLHANDLE;
  menu = NULLHANDLE;
  bitmap_file = file;
  bitmap = NULLHANDLE;
  bitmap_width = 0;
  bitmap_height = 0;
  center_x = 0;
  center_y = 0;
  second_hand_length = 0;
  minute_hand_length = 0;
  hour_hand_length = 0;
  show_seconds = 1;
  show_titlebar = 1;
  last_minute = -1;
  last_second = -1;
  last_hour = -1;
  record_unread = 0;
  start_client = RECTL{0, 0, 0, 0};
}

// Defaults go first because they null hdc and hps, which are filled right after. The device
// context must exist before the presentation space that GPIA_ASSOC ties to it; a page of 0 by 0
// takes the device's own size.
Clock_window::Clock_window(ULONG parent, ULONG style, ULONG frame_flags, char* file, Bare)
    : OS2_window(parent, style, frame_flags, file) {
  set_defaults(file);
  hdc = WinOpenWindowDC(client);
  SIZEL page = {0, 0};
  hps = GpiCreatePS(hab, hdc, &page, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
}

// Delegating gives Read_bitmap a finished presentation space to select its palette into.
Clock_window::Clock_window(ULONG parent, ULONG style, ULONG frame_flags, char* file)
    : Clock_window(parent, style, frame_flags, file, Bare{}) {
  bitmap = Read_bitmap(hab, hps, bitmap_file, bitmap_width, bitmap_height);
  if (!bitmap) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, form("Can't open '%s'.", bitmap_file), "Vorn.exe", 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
    // Posted rather than sent, so the close is handled from the message queue after construction,
    // and no menu or timer is set up.
    WinPostMsg(client, WM_CLOSE, 0, 0);
    return;
  }

  Clock_settings settings;
  Settings_lookup lookup = find_settings(bitmap_file, settings);
  if (lookup == Settings_lookup::found) {
    const RECTL& r = settings.client;
    place_on_screen({r.xLeft, r.yBottom, r.xRight, r.yTop}, settings.show_titlebar);
    show_seconds = settings.show_seconds;
    show_titlebar = settings.show_titlebar;
  } else {
    resize_to_bitmap();
    if (lookup == Settings_lookup::unread) {
      record_unread = 1;
      // Taken after the resize, so it records the rectangle the window opened with.
      get_client_rect(start_client);
    }
  }

  // The handles are fetched while the controls are still children of the frame; once detached they
  // could not be found there by id.
  titlebar = WinWindowFromID(frame, FID_TITLEBAR);
  sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  minmax = WinWindowFromID(frame, FID_MINMAX);
  if (!show_titlebar) hide_or_show_controls(0);

  // The check marks are sent to the menu, so it has to be loaded first.
  menu = WinLoadMenu(client, NULLHANDLE, IDM_POPUP);
  check_menu_item(IDM_SECONDS, show_seconds);
  check_menu_item(IDM_TITLEBAR, show_titlebar);

  WinStartTimer(hab, client, ID_CLOCK_TIMER, 1000);
}

// The bitmap, palette, presentation space and timer end with the window.
Clock_window::~Clock_window() {}

// Cases that break go on to the default procedure, so WM_CLOSE saves first and then closes as
// usual; cases that return end there.
MRESULT Clock_window::events(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      WinBeginPaint(hwnd, hps, NULL);
      paint(1);
      // No real second equals -1, so the next tick cannot match the stored one.
      last_second = -1;
      WinEndPaint(hps);
      return 0;
    case WM_TIMER: paint(0); break;
    case WM_SIZE: resized(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); break;
    case WM_CLOSE: save_ini(); break;
    case WM_SAVEAPPLICATION:  // the desktop session is saved: a logout may follow
      save_ini();
      break;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDM_TITLEBAR:
          show_titlebar = !show_titlebar;
          hide_or_show_controls(show_titlebar);
          check_menu_item(IDM_TITLEBAR, show_titlebar);
          return 0;
        case IDM_SECONDS:
          show_seconds = !show_seconds;
          check_menu_item(IDM_SECONDS, show_seconds);
          // Brings on a WM_PAINT, and with it paint(1).
          WinInvalidateRect(client, NULL, FALSE);
          return 0;
        // Sent through this same procedure, so save_ini runs here too.
        case IDM_CLOSE: WinSendMsg(hwnd, WM_CLOSE, 0, 0); return 0;
      }
      break;
    case WM_CONTEXTMENU: popup_menu(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case DM_DRAGOVER: return dragover(static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
    case DM_DROP: drop(static_cast<PDRAGINFO>(PVOIDFROMMP(mp1))); break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Clock_window::popup_menu(HWND hwnd, int x, int y) {
  POINTL point;
  point.x = x;
  point.y = y;
  // The message gives window coordinates, but the menu is placed relative to the desktop.
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &point, 1);
  WinPopupMenu(HWND_DESKTOP, hwnd, menu, point.x, point.y, 0,
               PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

void Clock_window::check_menu_item(int id, int checked) {
  // The first half is the mask of attributes to change, the second their new value; TRUE searches
  // submenus too.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
             MPFROM2SHORT(MIA_CHECKED, checked ? MIA_CHECKED : 0));
}

// Detaching the controls makes the frame lay out without them; fitting the
// frame around the client rectangle taken before keeps the client in place.
void Clock_window::hide_or_show_controls(int show) {
  RECTL rect;
  get_client_rect(rect);
  // Under HWND_OBJECT the controls stay alive but unseen, so the same handles can be put back
  // later.
  HWND parent = show ? frame : HWND_OBJECT;
  BOOL redraw = show ? TRUE : FALSE;
  WinSetParent(titlebar, parent, redraw);
  WinSetParent(sysmenu, parent, redraw);
  WinSetParent(minmax, parent, redraw);
  WinSendMsg(frame, WM_UPDATEFRAME,
             MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON), 0);
  fit_frame_to_client(rect);
}
