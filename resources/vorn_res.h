/* Ids of the program's resources, shared by the resource script (vorn.rc)
   and the clock window's code. */
#ifndef VORN_RES_H
#define VORN_RES_H

#define ID_APP_ICON 999

#define IDM_POPUP 1000
#define IDM_TITLEBAR 1100
#define IDM_SECONDS 1200
#define IDM_CLOSE 1300

#endif
