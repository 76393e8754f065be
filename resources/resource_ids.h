/* Resource and command ids shared by the resource script and the program. */
#ifndef MELOTAX_RESOURCE_IDS_H
#define MELOTAX_RESOURCE_IDS_H

#define IDR_MAINMENU 100
#define IDI_MELOTAX 100
#define IDR_WINDOW_BASE 4096 /* menu and icon of window kind k: 4096 + k */

#define IDD_LOADPROGRESS 200 /* the load progress dialog: its bar and its text */
#define IDC_PROGRESSBAR 101
#define IDC_PROGRESSTEXT 102

#define CM_SETUPCOLOR 400
#define CM_TOOLBARSETUP 402
#define CM_FONT 403
#define CM_OPTIONS 404
#define CM_WINDOWRESIZE 405
#define CM_LOAD 406
#define CM_RELOAD 407
#define CM_PASTE 409
#define CM_PAGECOPY 410
#define CM_GO 411
#define CM_COME 412
#define CM_TRACE 413
#define CM_STEP 414
#define CM_RETURN 415
#define CM_STOP 416
#define CM_BREAKPOINT 417
#define CM_HINT 419
#define CM_USERLAYOUT1 424
#define CM_USERLAYOUT2 425
#define CM_USERLAYOUT3 426
#define CM_SAVEUSERLAYOUT1 427
#define CM_SAVEUSERLAYOUT2 428
#define CM_SAVEUSERLAYOUT3 429
#define CM_SOURCEASM 445
#define CM_JUMPLINE 446
#define CM_MODULE 447
#define CM_PCPOSITION 450
#define CM_FIND 482
#define CM_FINDNEXT 483
#define CM_CMDHISTORY 484
#define CM_HELPCONTENTS 486
#define CM_HELPKEYWORD 487
#define CM_ENVSETUP 511
#define CM_EMULATIONROM 512
#define CM_CPUSETUP 513
#define CM_CACHEFLUSH 518
#define CM_ABOUT 530
#define CM_EXIT 24310
#define CM_CASCADECHILDREN 24361
#define CM_TILECHILDREN 24362
#define CM_ARRANGEICONS 24364
#define CM_STATUSBAR 32040
#define CM_TOOLBAR 32041
#define CM_WINDOWBAR 32042

#endif
