// The layout of the client's search panel: the panel's rectangle and visible top, the search
// control's rectangle, every image button's bitmap cell and place, the sliders' and spinners'
// creation records, and the set of controls shown in the expanded and the collapsed state. The
// cells are those of the panel's bitmaps (QscMain.bmp, QscBtn.bmp), which the artwork program
// draws from this same layout. Places are in the panel's own coordinates (the panel covers the
// 1024 x 768 main window; its region keeps only the part below the visible top).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/controls/VRect.h"

#include <array>

// Group flags of the shown-controls word.
inline constexpr DWORD QS_GROUP_HIDE = 0x1;
inline constexpr DWORD QS_GROUP_DIVISION = 0x4;
inline constexpr DWORD QS_GROUP_BAR = 0x8;
inline constexpr DWORD QS_GROUP_TRANSPORT = 0x10;
inline constexpr DWORD QS_GROUP_DELAY = 0x20;
inline constexpr DWORD QS_GROUP_SKIP = 0x40;
inline constexpr DWORD QS_GROUP_ZOOMSPIN = 0x100;
inline constexpr DWORD QS_GROUP_AUDIO = 0x200;
inline constexpr DWORD QS_GROUP_RECORD = 0x400;
inline constexpr DWORD QS_GROUP_BACKUP = 0x800;
inline constexpr DWORD QS_GROUP_PRINT = 0x1000;
inline constexpr DWORD QS_GROUP_CLOSE = 0x2000;
inline constexpr DWORD QS_GROUP_EXPAND = 0x4000;
inline constexpr DWORD QS_GROUP_ADJUST = 0x8000;
inline constexpr DWORD QS_GROUP_BOOKMARK = 0x10000;
inline constexpr DWORD QS_GROUP_REFRESH = 0x20000;
inline constexpr DWORD QS_GROUP_ZOOMTOOL = 0x40000;
inline constexpr DWORD QS_GROUP_PANORAMA = 0x80000;
inline constexpr DWORD QS_GROUP_TIMESPIN = 0x100000;
inline constexpr DWORD QS_GROUP_TEXTDATA = 0x400000;
inline constexpr DWORD QS_GROUP_FULLSCREEN = 0x800000;

// The image buttons whose cell and place the layout gives.
enum QsButton : int {
    QSB_DIV4,
    QSB_DIV9,
    QSB_DIV16,
    QSB_FULLSCREEN,
    QSB_BAR,
    QSB_STOP,
    QSB_STEPBACK,
    QSB_PLAY,
    QSB_STEPFORWARD,
    QSB_LAST,
    QSB_FIRST,
    QSB_BACKPLAY,
    QSB_RECORD,
    QSB_ZOOMTOOL,
    QSB_AUDIO,
    QSB_HIDE,
    QSB_BACKUP,
    QSB_PRINT,
    QSB_PANORAMA,
    QSB_BOOKMARK,
    QSB_REFRESH,
    QSB_CLOSE,
    QSB_UNDO,
    QSB_COUNT
};

// The spinners in the panel's order.
enum QsSpin : int {
    QSS_HOUR,
    QSS_MINUTE,
    QSS_ZOOM,
    QSS_BRIGHTNESS,
    QSS_CONTRAST,
    QSS_SMOOTH,
    QSS_NOISE,
    QSS_DESKEW,
    QSS_GAMMA,
    QSS_ROTATION,
    QSS_COUNT
};

struct tagQSBUTTONPOS {
    CVRect cell; // in QscBtn.bmp; the down face lies one cell width to the right
    CVRect pos;  // in the panel
};

struct tagQSSLIDERPOS {
    CVRect thumbCell;
    CVRect trackCell;
    CVRect pos;   // in the panel: the track's place and size
    CPoint label; // where the slider's label is written
};

struct tagQSSPINPOS {
    CVRect area; // in the panel: the spinner's window
    CVRect upCell;
    CVRect downCell;
    CPoint upOffset; // the arrows' places inside the area
    CPoint downOffset;
};

class COemSiteQSPosCenter {
public:
    static constexpr int kStateCollapsed = 0;
    static constexpr int kStateExpanded = 1;

    COemSiteQSPosCenter();
    virtual ~COemSiteQSPosCenter();

    // Whether every group of the flags is in the shown set; flag 0 always is.
    BOOL IsCtrlShow(DWORD flags) const;
    // Selects the shown set of a state (1 expanded, 0 collapsed). The Recording toggle's bit
    // keeps what the caller left in the word.
    virtual void SetControlShowFlag(int state);

    DWORD m_dwShowFlag = 0;

    // Per state (index kStateCollapsed / kStateExpanded).
    std::array<CVRect, 2> m_rcPanel;
    std::array<CVRect, 2> m_rcSearch;
    std::array<CVRect, 2> m_rcBackground; // cell in QscMain.bmp
    std::array<int, 2> m_nTop{};          // top of the visible panel
    std::array<tagQSBUTTONPOS, 2> m_expand;
    std::array<DWORD, 2> m_dwStateShow{};

    std::array<tagQSBUTTONPOS, QSB_COUNT> m_button;
    std::array<CVRect, 2> m_recordCell; // Recording toggle off, on
    std::array<CVRect, 3> m_zoomCell;   // zoom in, zoom out, drag
    std::array<CVRect, 3> m_barCell;    // Bar toggle for 4, 9, 16 cameras
    tagQSSLIDERPOS m_skip;
    tagQSSLIDERPOS m_delay;
    std::array<tagQSSPINPOS, QSS_COUNT> m_spin;

    // The bar-toggle cell of a division (4, 9 or 16; others take 4's).
    const CVRect& BarCell(int division) const;
    // The size of the two bitmaps that hold every cell.
    static CSize ButtonBitmapSize();
    static CSize BackgroundBitmapSize();
};
