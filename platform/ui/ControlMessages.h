// Messages of the standard controls and the records they carry. The control classes send them to
// their windows, so a subclass sees (and may answer) every operation, as on Windows.
#pragma once

#include "platform/ui/Messages.h"

// Failure is -1 because 0 is a valid index: compare an answer with the constant, as a plain truth
// test would take the first entry for a failure and an error for success.
inline constexpr int CB_ERR = -1;
inline constexpr int LB_ERR = -1;

// Edits.
inline constexpr UINT EM_GETSEL = 0x00B0;
// On Windows wparam is the start and lparam the end of the selection, counted from 0 with the end
// exclusive: 2 and 5 select three characters, and 0 and -1 select the whole text.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINESCROLL = 0x00B6; // wparam: characters right, lparam: lines down
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
// The two numbers here fall between EM_GETLIMITTEXT (0x00D5) and SBM_SETPOS (0x00E0);
// EM_SETBYTELIMIT below falls between SBM_GETRANGE (0x00E3) and SBM_SETSCROLLINFO (0x00E9). A new
// number has to stay clear of the other edit messages, or an edit could not tell the two apart.
inline constexpr UINT EM_APPENDTEXT = 0x00DE;   // the layer's own: lparam a const char*, put at the end
inline constexpr UINT EM_SETLINELIMIT = 0x00DF; // the layer's own: wparam the lines an append keeps (0: all)
// The layer's own: wparam the bytes the text may take in the station's code page (0: no byte limit).
inline constexpr UINT EM_SETBYTELIMIT = 0x00E8;

// Combo boxes.
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
// By the Windows convention the length leaves out the terminating null, so the buffer for
// CB_GETLBTEXT needs one char more: an entry of 5 chars takes 6.
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;

// What a combo box is made of (GetComboBoxInfo): the drop-down list is a window of its own.
struct COMBOBOXINFO {
    // Shorter than the Windows record of this name: there is no cbSize to fill in and no button
    // rectangle or state, so code that uses those must be adapted.
    RECT rcItem;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
};

// List boxes (also answered by a combo box's drop-down list).
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
// On Windows this serves multiple-selection lists, with on or off in wparam and the index in
// lparam (-1 for all entries), while LB_SETCURSEL serves single-selection ones.
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

// Progress bars.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
// Progress bars, sliders, spin controls and animations all count from WM_USER, so numbers repeat
// between kinds: PBM_SETPOS and TBM_GETRANGEMAX are both WM_USER + 2. A message means something
// only together with the kind of window it is sent to.
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
// On Windows PBM_SETRANGE packs both limits into lparam, 16 bits each, so a limit such as 100000
// needs this form, which gives each limit a parameter of its own.
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

// Sliders.
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

// Spin controls.
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;

// Date and time pickers and month calendars (wparam 0 = a valid time given in lparam).
inline constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
inline constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
inline constexpr UINT DTM_SETRANGE = 0x1004;
inline constexpr UINT DTM_SETFORMAT = 0x1005;
// The calendar reuses the picker's numbers: MCM_GETCURSEL equals DTM_GETSYSTEMTIME, and
// LVM_SETBKCOLOR below is 0x1001 too.
inline constexpr UINT MCM_GETCURSEL = 0x1001;
inline constexpr UINT MCM_SETCURSEL = 0x1002;
inline constexpr UINT MCM_SETRANGE = 0x1012;
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;
// Flags for the range messages, naming which ends of the range are given; both together are 3.
// GDT_VALID and GDT_NONE are two alternatives instead, even though GDT_NONE has the same value as
// GDTR_MIN.
inline constexpr DWORD GDTR_MIN = 1;
inline constexpr DWORD GDTR_MAX = 2;

// Animation controls.
inline constexpr UINT ACM_OPEN = WM_USER + 100; // lparam: a path, or wparam: a clip resource id
inline constexpr UINT ACM_PLAY = WM_USER + 101; // wparam: repeat count (-1 for ever)
inline constexpr UINT ACM_STOP = WM_USER + 102;
inline constexpr UINT ACM_ISPLAYING = WM_USER + 104;

// Scroll bars.
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// fMask says which of the other fields take part, so one record serves both for reading and for a
// partial update. By the Windows convention nMax is inclusive and the page shortens the travel:
// range 0 to 99 with nPage 10 gives a last position of 99 - 10 + 1 = 90.
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};

// Tab controls.
inline constexpr UINT TCM_GETIMAGELIST = 0x1302;
inline constexpr UINT TCM_SETIMAGELIST = 0x1303;
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_GETITEM = 0x1305;
inline constexpr UINT TCM_SETITEM = 0x1306;
inline constexpr UINT TCM_INSERTITEM = 0x1307;
inline constexpr UINT TCM_DELETEITEM = 0x1308;
inline constexpr UINT TCM_DELETEALLITEMS = 0x1309;
inline constexpr UINT TCM_GETITEMRECT = 0x130A;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_SETCURSEL = 0x130C;
inline constexpr UINT TCM_HITTEST = 0x130D;
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;
// The mask's TCIF_ bits tell which fields count. On Windows the same record serves TCM_GETITEM,
// where pszText names the caller's buffer, hence not const, and cchTextMax its capacity.
struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
inline constexpr UINT TCHT_NOWHERE = 0x0001;
inline constexpr UINT TCHT_ONITEM = 0x0006;
struct TCHITTESTINFO {
    POINT pt;
    UINT flags;
};

// List views. Item states and the flags of the next-item search.
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_DROPHILITED = 0x0008;
inline constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Puts a state image index into bits 12 to 15, the LVIS_STATEIMAGEMASK field: 2 gives 0x2000. The
// largest index that fits is 15 (0xF000); 16 would give 0x10000, outside the mask. Windows counts
// state images from 1, with 0 for none.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) {
    return i << 12;
}
// Zero sets no filter, so it can't be found by a bit test. The two below have the values of
// LVIS_FOCUSED and LVIS_SELECTED.
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVCFMT_LEFT = 0x0000;
inline constexpr UINT LVCFMT_RIGHT = 0x0001;
inline constexpr UINT LVCFMT_CENTER = 0x0002;
// LVCFMT_LEFT is 0, so alignment is read by masking and comparing: (fmt & LVCFMT_JUSTIFYMASK) ==
// LVCFMT_LEFT.
inline constexpr UINT LVCFMT_JUSTIFYMASK = 0x0003;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    char* pszText;
    int cchTextMax;
    int iSubItem;
};
inline constexpr UINT LVIR_BOUNDS = 0;
inline constexpr UINT LVIR_ICON = 1;
inline constexpr UINT LVIR_LABEL = 2;
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr UINT LVHT_ONITEM = 0x000E;
struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;
inline constexpr UINT LVM_SETBKCOLOR = 0x1001;
inline constexpr UINT LVM_GETIMAGELIST = 0x1002;
inline constexpr UINT LVM_SETIMAGELIST = 0x1003;
inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
inline constexpr UINT LVM_GETITEM = 0x1005;
inline constexpr UINT LVM_SETITEM = 0x1006;
inline constexpr UINT LVM_INSERTITEM = 0x1007;
inline constexpr UINT LVM_DELETEITEM = 0x1008;
inline constexpr UINT LVM_DELETEALLITEMS = 0x1009;
inline constexpr UINT LVM_GETNEXTITEM = 0x100C;
inline constexpr UINT LVM_GETITEMRECT = 0x100E;
inline constexpr UINT LVM_GETSTRINGWIDTH = 0x1011;
inline constexpr UINT LVM_HITTEST = 0x1012;
inline constexpr UINT LVM_ENSUREVISIBLE = 0x1013;
inline constexpr UINT LVM_SCROLL = 0x1014;
inline constexpr UINT LVM_GETCOLUMN = 0x1019;
inline constexpr UINT LVM_SETCOLUMN = 0x101A;
inline constexpr UINT LVM_INSERTCOLUMN = 0x101B;
inline constexpr UINT LVM_DELETECOLUMN = 0x101C;
inline constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
inline constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
// On Windows the answer is the header's own window, and the HDM_ messages below go to that window,
// not to the list.
inline constexpr UINT LVM_GETHEADER = 0x101F;
inline constexpr UINT LVM_GETTOPINDEX = 0x1027;
inline constexpr UINT LVM_GETCOUNTPERPAGE = 0x1028;
inline constexpr UINT LVM_SETITEMSTATE = 0x102B;
inline constexpr UINT LVM_GETITEMSTATE = 0x102C;
inline constexpr UINT LVM_GETITEMTEXT = 0x102D;
inline constexpr UINT LVM_SETITEMTEXT = 0x102E;
inline constexpr UINT LVM_SORTITEMS = 0x1030;
inline constexpr UINT LVM_GETSELECTEDCOUNT = 0x1032;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
inline constexpr UINT LVM_GETSUBITEMRECT = 0x1038;
inline constexpr UINT LVM_SUBITEMHITTEST = 0x1039;
// The sort call (LVM_SORTITEMS): lparam points at this record.
using PFNLVCOMPARE = int (*)(LPARAM item1, LPARAM item2, LPARAM sortParam);
struct LVSORTCALL {
    // Answers negative, zero or positive for item1 before, level with or after item2. On Windows
    // the two items come as their stored lParam, not as indices, so the items need their data set
    // before a sort.
    PFNLVCOMPARE compare;
    LPARAM sortParam;
};

// Header controls.
inline constexpr UINT HDM_GETITEMCOUNT = 0x1200;
inline constexpr UINT HDM_GETITEMRECT = 0x1207;

// Tree views.
inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
// Carries the bits of both TVE_COLLAPSE and TVE_EXPAND, so the action is compared as a whole
// value: testing the TVE_EXPAND bit would also catch a toggle.
inline constexpr UINT TVE_TOGGLE = 0x0003;
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_CARET = 0x0009;
inline constexpr UINT TVSIL_NORMAL = 0;
inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
// The icon and label bits plus 0x0040, which Windows uses for the state icon.
inline constexpr UINT TVHT_ONITEM = 0x0046;
// Markers rather than items, never to be dereferenced. They go through intptr_t so that the
// negative value has pointer size before the cast, and are const rather than constexpr because a
// reinterpret_cast isn't allowed in a constant expression.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));
// An item to insert (TVM_INSERTITEM); text, images and data as the mask says.
struct TVINSERTITEM {
    // Windows nests the mask and the fields after it in an inner item record; here they are
    // members of the insert record itself.
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    UINT mask;
    const char* pszText;
    int iImage;
    int iSelectedImage;
    LPARAM lParam;
};
struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};
inline constexpr UINT TVM_INSERTITEM = 0x1100;
inline constexpr UINT TVM_DELETEITEM = 0x1101;
inline constexpr UINT TVM_EXPAND = 0x1102;
inline constexpr UINT TVM_GETITEMRECT = 0x1104;
inline constexpr UINT TVM_GETCOUNT = 0x1105;
inline constexpr UINT TVM_SETIMAGELIST = 0x1109;
inline constexpr UINT TVM_GETNEXTITEM = 0x110A;
inline constexpr UINT TVM_SELECTITEM = 0x110B;
// On Windows 0x110C to 0x110F belong to other tree messages, so code that sends raw numbers
// instead of these names would ask for a different operation.
inline constexpr UINT TVM_GETITEMDATA = 0x110C; // the layer's own: the item's data
inline constexpr UINT TVM_SETITEMDATA = 0x110D; // the layer's own
inline constexpr UINT TVM_GETITEMTEXT = 0x110E; // the layer's own: lparam a std::string*
inline constexpr UINT TVM_SETITEMTEXT = 0x110F; // the layer's own: lparam a const char*
inline constexpr UINT TVM_HITTEST = 0x1111;
inline constexpr UINT TVM_ENSUREVISIBLE = 0x1114;
inline constexpr UINT TVM_GETITEMSTATE = 0x1127;
// The tree's background and default text colours (COLORREF; CLR_NONE answers the style's own).
inline constexpr UINT TVM_SETBKCOLOR = 0x111D;
inline constexpr UINT TVM_SETTEXTCOLOR = 0x111E;
inline constexpr UINT TVM_GETBKCOLOR = 0x111F;
inline constexpr UINT TVM_GETTEXTCOLOR = 0x1120;
