/* Window services: anchor block, message queue, classes, windows, messages,
   frames, timers, menus, message boxes, painting. */
#ifndef VORN_PMWIN_H
#define VORN_PMWIN_H

#include "pmtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A window's whole behaviour goes through one function of this type. EXPENTRY is part of the type,
   so a procedure must be declared with it to match what WinRegisterClass and WinSubclassWindow
   accept. */
typedef MRESULT(EXPENTRY* PFNWP)(HWND, ULONG, MPARAM, MPARAM);

/* Special window handles. */
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
/* HWND_TOP and HWND_BOTTOM name places in the stacking order, not windows, and belong in an
   hwndInsertBehind argument. */
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)
#define HWND_THREADCAPTURE ((HWND)5)

/* Window styles. */
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
/* The WS_ bits stop here at 0x00010000, which leaves the low 16 bits of a style to the window's
   class. The FS_ styles below fit in that half, so one ULONG holds both sets. */
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

/* Class styles. */
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
/* This bit and the four after it have the same values as their WS_ namesakes, so they can pass
   from a class style to a window style unchanged. The low CS_ bits cannot: CS_SIZEREDRAW, 0x4, is
   FS_SHELLPOSITION in a frame's style. */
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

/* Frame creation flags. */
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
/* Both button bits together, 0x10 | 0x20. A nonzero AND with this mask means at least one button
   is asked for; to require both, compare the masked value with FCF_MINMAX. */
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL
#define FCF_SCREENALIGN 0x00020000UL
#define FCF_MOUSEALIGN 0x00040000UL
#define FCF_HIDEBUTTON 0x01000000UL
/* Contains FCF_MAXBUTTON (0x20) as well as FCF_HIDEBUTTON, so a plain nonzero test against it is
   also true for an ordinary maximise button. */
#define FCF_HIDEMAX 0x01000020UL
#define FCF_AUTOICON 0x40000000UL
/* Adds up to title bar, system menu, menu, size border, both min/max buttons (0x3F), shell
   position and task list (0xC00), icon and accelerator table (0xC000). PM takes the menu, icon and
   accelerators from resources, so a frame without them should clear those three bits. */
#define FCF_STANDARD 0x0000CC3FUL

/* Frame styles, as kept in the frame window's style. */
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
/* FS_ values are not the FCF_ values under another name: 0x8 is FS_TASKLIST here but
   FCF_SIZEBORDER among the creation flags. Turning one set into the other has to go flag by flag. */
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL
#define FS_AUTOICON 0x00001000UL

/* Frame control ids. */
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
/* Passing this to WinWindowFromID with the frame finds the client window. The ids overlap the SC_
   commands, 0x8008 being SC_RESTORE too, so the number has a meaning only together with where it
   came from. */
#define FID_CLIENT 0x8008

/* Public window classes. */
#define WC_FRAME ((PCSZ)0xffff0001UL)
/* These class names are numbers cast to pointers, with no text behind them. Code that takes a
   class name has to recognise the 0xffff0000 range before it compares or copies a string, or it
   reads an invalid address. */
#define WC_BUTTON ((PCSZ)0xffff0003UL)
#define WC_MENU ((PCSZ)0xffff0004UL)
#define WC_STATIC ((PCSZ)0xffff0005UL)
#define WC_TITLEBAR ((PCSZ)0xffff0009UL)

/* Window words. */
#define QWL_USER 0
/* Negative indexes name fields kept for each window, while indexes from 0 up are offsets into the
   extra bytes requested through cbWindowData at registration. */
#define QWS_ID (-1)
#define QWL_STYLE (-2)
/* Holds a pointer, so use the WinQueryWindowPtr and WinSetWindowPtr pair; a ULONG need not be wide
   enough for one. */
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
/* A frame's restored position and size while it is maximised or minimised. */
#define QWS_XRESTORE (-5)
/* Positions can be negative, but WinQueryWindowUShort returns an unsigned value: a stored -8 comes
   back as 65528 and must be cast to SHORT before any arithmetic. */
#define QWS_YRESTORE (-6)
#define QWS_CXRESTORE (-7)
#define QWS_CYRESTORE (-8)

/* WinQueryWindow relations. */
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
/* Owner and parent are separate relations in PM: the parent sets position and clipping, the owner
   receives notifications such as WM_CONTROL. */
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

/* Messages. */
#define WM_NULL 0x0000
/* The sense of the reply is easy to get backwards: in PM, returning TRUE stops the creation and
   FALSE lets it go on. */
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_SETWINDOWPARAMS 0x000a
#define WM_QUERYWINDOWPARAMS 0x000b
#define WM_HITTEST 0x000c
#define WM_ACTIVATE 0x000d
#define WM_SETFOCUS 0x000f
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
/* Ends a message loop, since WinGetMsg returns FALSE when it takes this message from the queue. */
#define WM_QUIT 0x002a
/* This list is not in strict number order, 0x003e standing before 0x002b, so look through the
   whole list before giving a new message a number. */
#define WM_SAVEAPPLICATION 0x003e
#define WM_SYSCOLORCHANGE 0x002b
#define WM_CONTROL 0x0030
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_QUERYDLGCODE 0x003a
#define WM_FLASHWINDOW 0x0040
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_TRACKFRAME 0x0045
#define WM_MINMAXFRAME 0x0046
#define WM_QUERYBORDERSIZE 0x004d
#define WM_ERASEBACKGROUND 0x004f
#define WM_QUERYFRAMEINFO 0x0050
#define WM_CALCFRAMERECT 0x0053
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_QUERYFRAMECTLCOUNT 0x0059
#define WM_REALIZEPALETTE 0x005e

/* The range is inclusive at both ends, and WM_CHAR follows directly at 0x007a. Each button takes
   three numbers in the order down, up, double click, so button n goes down at 0x0071 + 3 * (n -
   1): button 3 gives 0x0077. */
#define WM_MOUSEFIRST 0x0070
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_MOUSELAST 0x0079
#define WM_CHAR 0x007a

/* The click messages lie outside WM_MOUSEFIRST to WM_MOUSELAST, so a filter on that range does not
   catch them. */
#define WM_BUTTON1CLICK 0x0413
#define WM_BUTTON2CLICK 0x0416
#define WM_BUTTON3CLICK 0x0419
#define WM_CONTEXTMENU 0x0424

#define WM_USER 0x1000

/* Messages the drag layer sends to a target window. */
#define DM_DROPHELP 0x032c
#define DM_DRAGLEAVE 0x032d
#define DM_DRAGOVER 0x032e
#define DM_DROP 0x032f
#define DM_ENDCONVERSATION 0x0332

/* WM_COMMAND sources. */
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

/* System commands (WM_SYSCOMMAND). */
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008

/* Hit-test results. */
#define HT_NORMAL 0
/* Negative results have to be read from the MRESULT through a signed type, or comparisons with
   these constants can fail. */
#define HT_TRANSPARENT (-1)
#define HT_DISCARD (-2)
#define HT_ERROR (-3)

/* WM_CHAR flags and virtual keys. */
#define KC_NONE 0x0000
#define KC_CHAR 0x0001
/* KC_CHAR and KC_VIRTUALKEY tell which code in the message is valid. Test the flag before the
   code, because the two sets overlap: 0x20 is a space as a character but VK_F1 as a virtual key. */
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
/* WM_CHAR arrives for the release of a key as well as the press, so a handler that ignores this
   flag acts twice on one keystroke. */
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0a
#define VK_ALT 0x0b
#define VK_ALTGRAF 0x0c
#define VK_PAUSE 0x0d
#define VK_CAPSLOCK 0x0e
#define VK_ESC 0x0f
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1a
#define VK_DELETE 0x1b
#define VK_SCRLLOCK 0x1c
#define VK_NUMLOCK 0x1d
#define VK_ENTER 0x1e
#define VK_SYSRQ 0x1f
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2a
#define VK_F12 0x2b
/* The same number as VK_F10, so a switch cannot have a case for both. */
#define VK_MENU VK_F10
/* The key that asks for a context menu (the "Menu" key of PC keyboards). */
#define VK_CONTEXTMENU 0x3f

/* Window positioning. */
#define SWP_SIZE 0x0001
/* The flags choose which arguments count: x and y with SWP_MOVE, cx and cy with SWP_SIZE,
   hwndInsertBehind with SWP_ZORDER. */
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

/* Height comes before width and y before x, the reverse of the arguments of WinSetWindowPos.
   Assign by field name, as a positional initialiser in the usual order swaps them silently. */
typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

/* What WM_CREATE receives in mp2. */
typedef struct _CREATESTRUCT {
  /* The fields run in exactly the reverse order of the WinCreateWindow parameters, from
     pPresParams back to hwndParent. */
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

/* What the frame window receives as control data at creation. */
typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  USHORT hmodResources;
  /* Sixteen bits wide, though WinCreateStdWindow takes a ULONG id, so ids above 65535 do not fit. */
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

/* WinPeekMsg options. */
#define PM_REMOVE 0x0001
/* Zero, so it cannot be tested with AND; test for PM_REMOVE instead. */
#define PM_NOREMOVE 0x0000

/* Menus. */
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_BREAK 0x0400
#define MIS_STATIC 0x0100
#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000
/* MIT_END, MIT_NONE and MIT_ERROR are all -1, and the call decides which is meant. Cast an id to
   SHORT before comparing: a USHORT of 0xffff promotes to 65535 and does not equal -1. */
#define MIT_END ((SHORT)(-1))
#define MIT_NONE ((SHORT)(-1))
#define MIT_ERROR ((SHORT)(-1))
#define MIT_FIRST ((SHORT)(-2))
#define MIT_LAST ((SHORT)(-3))
#define MID_NONE MIT_NONE

#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018a
#define MM_QUERYITEMTEXT 0x018b
#define MM_QUERYITEMTEXTLENGTH 0x018c
#define MM_SETITEMTEXT 0x018e
#define MM_ITEMPOSITIONFROMID 0x018f
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
/* Takes a mask and a value, so other attributes stay as they are: mask MIA_CHECKED with value
   MIA_CHECKED ticks an item, and the same mask with 0 clears the tick. */
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193

typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
} MENUITEM, *PMENUITEM;

#define PU_POSITIONONITEM 0x0001
#define PU_HCONSTRAIN 0x0002
#define PU_VCONSTRAIN 0x0004
#define PU_NONE 0x0000
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
/* Equal to the button 1 and button 2 values combined (0x08 | 0x10), so these three form a two-bit
   field: mask with 0x0018 and compare. */
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM 0x0020
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200

/* Message boxes. */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
/* The button sets are numbers in the low four bits, not flags: MB_OKCANCEL | MB_RETRYCANCEL gives
   3, which is this set. Pass one only, and mask with 0x000f to read it. */
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_CUANOTIFICATION 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_CUAWARNING 0x0020
/* Icons are a field too: 0x0030 contains the bits of both the question and exclamation icons, so
   mask with 0x00f0 and compare. */
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_CUACRITICAL 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_CUAWARNING
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_CUACRITICAL
#define MB_ERROR MB_CRITICAL
#define MB_DEFBUTTON1 0x0000
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MB_NONMODAL 0x8000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
/* Nonzero like the real answers, so check for it explicitly; a test for nonzero would take a
   failed message box for a reply. */
#define MBID_ERROR 0xffff

/* WinCreateStdWindow resource module: the program's own. */
#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
/* With this flag PM reads pptlDst of WinDrawBitmap as a whole destination rectangle, so it must
   point to a RECTL, not a single point. */
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008

/* System values. */
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_CYTITLEBAR 30
#define SV_CXMINMAXBUTTON 39
#define SV_CYMINMAXBUTTON 40
#define SV_CXDBLCLK 6
#define SV_CYDBLCLK 7
#define SV_DBLCLKTIME 2

#define HWNDERR 0xffffffffUL

/* Anchor block and queue. */
HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
/* Tear down in reverse order of set-up: windows first, then the queue, then WinTerminate. */
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
ERRORID APIENTRY WinGetLastError(HAB hab);

/* Classes and windows. */
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData);
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                              LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind,
                              ULONG id, PVOID pCtlData, PVOID pPresParams);
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
/* Returns the previous procedure. Keep it and pass on the messages the new one does not handle, or
   the window loses its original behaviour. */
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
HWND APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
HWND APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
/* Does not count the terminating null, whereas cchBufferMax of WinQueryWindowText does: a title of
   5 characters needs a buffer of 6. */
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);

/* Messages. */
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Returns before the message is handled, unlike WinSendMsg, so a pointer in mp1 or mp2 must
   outlive the caller's stack frame. */
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                        ULONG msgFilterLast);
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
ULONG APIENTRY WinQueryMsgTime(HAB hab);
BOOL APIENTRY WinInSendMsg(HAB hab);

/* Timers. */
ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

/* Placement. */
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                              ULONG fl);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
/* With fClient TRUE a frame rectangle becomes its client rectangle; with FALSE it goes the other
   way. The result replaces the input. */
BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
/* Converts in place, and cwpt counts points: a RECTL passed as points counts as 2. */
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
/* Our own extension, not a PM call: the rectangle of monitor `ulIndex` of
   the desktop (0 is the primary one), in desktop coordinates; FALSE past the
   last. A display without a list of monitors is one monitor. */
BOOL APIENTRY WinQueryMonitorRect(HWND hwndDesktop, ULONG ulIndex, PRECTL prcl);

/* Focus and capture. */
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryCapture(HWND hwndDesktop);

/* Painting. */
HDC APIENTRY WinOpenWindowDC(HWND hwnd);
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
/* Pair with WinEndPaint even when nothing is drawn: this is what validates the update region, and
   while that stays invalid WM_PAINT keeps coming. */
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
BOOL APIENTRY WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                            LONG clrFore, LONG clrBack, ULONG fl);

/* Menus and message boxes. */
HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y,
                           LONG idItem, ULONG fs);
ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                             ULONG idWindow, ULONG flStyle);

#ifdef __cplusplus
}
#endif

#endif
