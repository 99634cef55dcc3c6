#include "platform/controls/OemSiteQSPosCenter.h"

namespace {

// Cells of QscBtn.bmp: each two-face cell takes twice its width in its row.
constexpr int kRowTransport = 0;  // 26 x 24
constexpr int kRowTools = 24;     // 26 x 24
constexpr int kRowDivisions = 48; // 26 x 22
constexpr int kRowWindow = 70;    // close, undo, hide, expand
constexpr int kRowSmall = 94;     // spinner arrows, slider pieces

CVRect Cell(int index, int row, int cx, int cy) {
    return CVRect::At(index * 2 * cx, row, cx, cy);
}

tagQSBUTTONPOS Button(const CVRect& cell, int x, int y) {
    return {cell, CVRect::At(x, y, cell.Width(), cell.Height())};
}

constexpr DWORD kExpandedShow =
    QS_GROUP_HIDE | QS_GROUP_DIVISION | QS_GROUP_BAR | QS_GROUP_TRANSPORT | QS_GROUP_DELAY | QS_GROUP_SKIP |
    QS_GROUP_ZOOMSPIN | QS_GROUP_AUDIO | QS_GROUP_RECORD | QS_GROUP_BACKUP | QS_GROUP_PRINT | QS_GROUP_CLOSE |
    QS_GROUP_EXPAND | QS_GROUP_ADJUST | QS_GROUP_BOOKMARK | QS_GROUP_REFRESH | QS_GROUP_ZOOMTOOL |
    QS_GROUP_PANORAMA | QS_GROUP_TIMESPIN | QS_GROUP_TEXTDATA | QS_GROUP_FULLSCREEN;
constexpr DWORD kCollapsedShow = QS_GROUP_TRANSPORT | QS_GROUP_CLOSE | QS_GROUP_EXPAND;

} // namespace

COemSiteQSPosCenter::COemSiteQSPosCenter() {
    m_rcPanel = {CVRect(0, 0, 1024, 768), CVRect(0, 0, 1024, 768)};
    // The folded strip begins at its transport row, below the main window's picture sliders.
    m_nTop = {734, 556};
    m_rcBackground = {CVRect::At(0, 212, 1024, 34), CVRect::At(0, 0, 1024, 212)};
    // The collapsed strip's search control lies one row high below the main window's search
    // camera row (y 702 to 742), which stays the person's way to choose cameras there.
    m_rcSearch = {CVRect(4, 742, 732, 766), CVRect(4, 560, 732, 764)};
    m_dwStateShow = {kCollapsedShow, kExpandedShow};
    m_dwShowFlag = kExpandedShow;

    // Transport row, in the order of its cells.
    m_button[QSB_FIRST] = Button(Cell(0, kRowTransport, 26, 24), 737, 734);
    m_button[QSB_STEPBACK] = Button(Cell(1, kRowTransport, 26, 24), 765, 734);
    m_button[QSB_BACKPLAY] = Button(Cell(2, kRowTransport, 26, 24), 793, 734);
    m_button[QSB_STOP] = Button(Cell(3, kRowTransport, 26, 24), 819, 734);
    m_button[QSB_PLAY] = Button(Cell(4, kRowTransport, 26, 24), 847, 734);
    m_button[QSB_STEPFORWARD] = Button(Cell(5, kRowTransport, 26, 24), 873, 734);
    m_button[QSB_LAST] = Button(Cell(6, kRowTransport, 26, 24), 900, 734);

    m_button[QSB_PANORAMA] = Button(Cell(0, kRowTools, 26, 24), 774, 592);
    m_zoomCell = {Cell(1, kRowTools, 26, 24), Cell(2, kRowTools, 26, 24), Cell(3, kRowTools, 26, 24)};
    m_button[QSB_ZOOMTOOL] = Button(m_zoomCell[0], 830, 592);
    m_button[QSB_REFRESH] = Button(Cell(4, kRowTools, 26, 24), 858, 592);
    m_button[QSB_AUDIO] = Button(Cell(5, kRowTools, 26, 24), 774, 620);
    m_button[QSB_BACKUP] = Button(Cell(6, kRowTools, 26, 24), 802, 620);
    m_button[QSB_PRINT] = Button(Cell(7, kRowTools, 26, 24), 746, 620);
    m_button[QSB_BOOKMARK] = Button(Cell(8, kRowTools, 26, 24), 830, 620);

    m_button[QSB_DIV4] = Button(Cell(0, kRowDivisions, 26, 22), 737, 566);
    m_button[QSB_DIV9] = Button(Cell(1, kRowDivisions, 26, 22), 765, 566);
    m_button[QSB_DIV16] = Button(Cell(2, kRowDivisions, 26, 22), 793, 566);
    m_barCell = {Cell(3, kRowDivisions, 26, 22), Cell(4, kRowDivisions, 26, 22),
                 Cell(5, kRowDivisions, 26, 22)};
    m_button[QSB_BAR] = Button(m_barCell[0], 821, 566);
    m_button[QSB_FULLSCREEN] = Button(Cell(6, kRowDivisions, 26, 22), 849, 566);
    m_recordCell = {Cell(7, kRowDivisions, 26, 22), Cell(8, kRowDivisions, 26, 22)};
    m_button[QSB_RECORD] = Button(m_recordCell[0], 877, 566);

    m_button[QSB_CLOSE] = Button(CVRect::At(0, kRowWindow, 34, 24), 982, 734);
    m_button[QSB_UNDO] = Button(CVRect::At(68, kRowWindow, 30, 20), 944, 694);
    m_button[QSB_HIDE] = Button(CVRect::At(128, kRowWindow, 20, 20), 972, 566);
    m_expand = {Button(CVRect::At(168, kRowWindow, 20, 20), 927, 736),  // collapsed: opens the panel
                Button(CVRect::At(208, kRowWindow, 20, 20), 996, 566)}; // expanded: folds it

    const CVRect up = CVRect::At(0, kRowSmall, 11, 10), down = CVRect::At(22, kRowSmall, 11, 10);
    const CVRect thumb = CVRect::At(44, kRowSmall, 8, 14), track = CVRect::At(60, kRowSmall, 110, 14);
    m_skip = {thumb, track, CVRect::At(815, 642, 110, 14), CPoint(736, 653)};
    m_delay = {thumb, track, CVRect::At(815, 662, 110, 14), CPoint(736, 677)};

    const auto spin = [&](int x, int y, int cx) {
        return tagQSSPINPOS{CVRect::At(x, y, cx, 21), up, down, CPoint(cx - 11, 0), CPoint(cx - 11, 11)};
    };
    m_spin[QSS_HOUR] = spin(737, 704, 45);
    m_spin[QSS_MINUTE] = spin(786, 704, 45);
    m_spin[QSS_ZOOM] = spin(858, 620, 36);
    // The image spinners' areas are placed by the panel; these are their first places.
    m_spin[QSS_BRIGHTNESS] = spin(897, 622, 45);
    m_spin[QSS_CONTRAST] = spin(944, 622, 45);
    m_spin[QSS_SMOOTH] = spin(897, 645, 45);
    m_spin[QSS_NOISE] = spin(944, 645, 45);
    m_spin[QSS_DESKEW] = spin(897, 671, 45);
    m_spin[QSS_GAMMA] = spin(944, 671, 45);
    m_spin[QSS_ROTATION] = spin(897, 694, 45);
}

COemSiteQSPosCenter::~COemSiteQSPosCenter() = default;

BOOL COemSiteQSPosCenter::IsCtrlShow(DWORD flags) const {
    return (m_dwShowFlag & flags) == flags ? TRUE : FALSE;
}

void COemSiteQSPosCenter::SetControlShowFlag(int state) {
    const DWORD word = m_dwStateShow[state ? kStateExpanded : kStateCollapsed];
    m_dwShowFlag = (word & ~QS_GROUP_RECORD) | (m_dwShowFlag & QS_GROUP_RECORD & word);
}

const CVRect& COemSiteQSPosCenter::BarCell(int division) const {
    return m_barCell[division == 16 ? 2 : division == 9 ? 1 : 0];
}

CSize COemSiteQSPosCenter::ButtonBitmapSize() {
    // Wide and tall enough for the panel's own fixed cells of the text-data and help buttons.
    return CSize(560, 656);
}

CSize COemSiteQSPosCenter::BackgroundBitmapSize() {
    return CSize(1024, 254);
}
