/*
 * Builds the record of window places, sizes and bitmap cells for the client's skin, and picks the
 * skin class for an OEM code. The base constructor clears the record and chooses the caption font
 * from the global language name; CSkinInfoDefault then fills in its numbers, many of them derived
 * from entries set a few lines earlier, so the order of its assignments matters. CreateSkinInfo
 * finds the code in a table of makers and hands the new skin to its caller. ProductTitle asks
 * whichever skin g_pSkinInfo points to.
 */
#include "source/center/look/SkinInfo.h"
#include "source/center/look/ProductTitle.h"

#include "platform/strings/ResString.h"
#include "source/center/common/LanguageName.h"

#include <cstring>
#include <string_view>

CSkinInfo* g_pSkinInfo = nullptr;

namespace {

inline constexpr uint32_t IDS_PRODUCT_TITLE = 65354; // "Pentrix Dizude"

// Caption faces by language, as the font mapper expects their bytes: MS P Gothic in Shift-JIS and
// Gulim in the Korean code page.
struct CaptionFont {
    std::string_view language;
    std::string_view face;
    LONG charSet;
};
constexpr CaptionFont kCaptionFonts[] = {
    // Japanese keeps the ANSI character set: the face alone brings the Japanese glyphs.
    {"Japanese", "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", SKIN_CHARSET_ANSI},
    {"Korean", "\xB1\xBC\xB8\xB2", SKIN_CHARSET_HANGUL},
};
constexpr CaptionFont kDefaultCaptionFont = {"", "Arial", SKIN_CHARSET_ANSI};

SKIN_GROUP Group(LONG x, LONG y, LONG bx, LONG by, LONG cx, LONG cy) {
    return {x, y, bx, by, cx, cy};
}

SKIN_GROUP Group(POINT place, POINT cell, SIZE size) {
    return {place.x, place.y, cell.x, cell.y, size.cx, size.cy};
}

SKIN_PIECE Piece(LONG x, LONG y, LONG sx, LONG sy, LONG cx, LONG cy) {
    return {x, y, sx, sy, cx, cy};
}

} // namespace

// Clears the record first, so a number that a derived skin does not set is zero. g_strLanguage is
// read here, so it must hold the user's language before a skin is made.
CSkinInfo::CSkinInfo() : tagSKIN_INFO{} {
    SelectCaptionFont(g_strLanguage.c_str());
}

CSkinInfo::~CSkinInfo() = default;

// The name must match whole and with its case; a null, empty or unlisted name keeps the default
// font.
void CSkinInfo::SelectCaptionFont(const char* language) {
    const std::string_view name = language ? language : "";
    CaptionFont font = kDefaultCaptionFont;
    for (const CaptionFont& candidate : kCaptionFonts)
        if (candidate.language == name)
            font = candidate;
    // The copy below brings no terminating zero, so this clearing is what ends the string, and it
    // also wipes a longer earlier face. The copy checks no length: a new face must be shorter than
    // m_szCaptionFace.
    std::memset(m_szCaptionFace, 0, sizeof m_szCaptionFace);
    std::memcpy(m_szCaptionFace, font.face.data(), font.face.size());
    m_nCaptionCharSet = font.charSet;
}

// Window and bitmap pixels stand side by side here: x and y place a control, bx and by its first
// face. A group's size is one face, so three faces of 30 take 90, as from
// m_aPtzButton[SKIN_PTZ_UP] at 646 to SKIN_PTZ_DOWN at 736. Before moving or widening a cell, look
// at what lies to its right and below.
CSkinInfoDefault::CSkinInfoDefault() {
    m_nSkinStyle = 100;
    m_rcLiveVideo = {15, 28, 880, 660};
    m_rcSearchVideo = {74, 79, 640, 480};

    // The column: one button under another 36 apart; their faces one under another 34 apart,
    // the alternative faces of "Current screen" and "Connect" following.
    m_szMainButton = {94, 33};
    m_nColumnX = 928;
    constexpr LONG kColumnPitch = 36, kColumnCellPitch = 34;
    // Each entry builds on an earlier one. The places run 238, 274, 310, 346, 382; the cells 594,
    // 628, 662, 696, then 730 and 764 for the alternative faces. Disconnect keeps the pitch but
    // has its cell elsewhere.
    m_CurrentScreen = Group({m_nColumnX, 238}, {435, 594}, m_szMainButton);
    m_Search = Group({m_nColumnX, m_CurrentScreen.y + kColumnPitch},
                     {435, m_CurrentScreen.by + kColumnCellPitch}, m_szMainButton);
    m_Setup =
        Group({m_nColumnX, m_Search.y + kColumnPitch}, {435, m_Search.by + kColumnCellPitch}, m_szMainButton);
    m_Connect =
        Group({m_nColumnX, m_Setup.y + kColumnPitch}, {435, m_Setup.by + kColumnCellPitch}, m_szMainButton);
    m_Disconnect = Group({m_nColumnX, m_Connect.y + kColumnPitch}, {646, 313}, m_szMainButton);
    m_ptCurrentScreenMosaicCell = {435, m_Connect.by + kColumnCellPitch};
    m_ptConnectedCell = {435, m_ptCurrentScreenMosaicCell.y + kColumnCellPitch};
    m_ShowTree = Group({m_nColumnX, 418}, {746, 976}, m_szMainButton);
    m_ShowLog = Group({m_nColumnX, 453}, {2, 1049}, m_szMainButton);
    // The last two numbers are a width and a height here and in m_rcLogList, as 88 and 114 cannot
    // be right edges of boxes that start at 842 and 908. m_rcProgress gives right and bottom edges
    // instead.
    m_rcShowLogCd = {842, 693, 88, 69};
    m_rcLogList = {908, 460, 114, 133};
    m_ptLogListSearch = {910, 460};
    m_nLogListYOem202 = 488;
    m_rcProgress = {910, 636, 1000, 652};
    m_nProgressLiftOem202 = 4;

    m_CloseLive = Group(931, 676, 854, 189, 83, 84);
    m_ClosePtz = Group(931, 676, 435, 1, 84, 83);
    m_CloseSearch = Group(950, 702, 222, 624, 58, 58);

    m_SiteUp = Group(236, 709, 603, 271, 29, 21);
    // The cell begins where the three faces of m_SiteUp end: 603 + 3 * 29 = 690.
    m_SiteDown = Group(236, 731, m_SiteUp.bx + 3 * m_SiteUp.cx, 271, 29, 21);
    m_ptSearchSiteUp = {60, 19};
    m_ptSearchSiteDown = {60, 40};
    m_ptSearchSiteUpHidden = {60, 14};
    m_ptSearchSiteDownHidden = {60, 35};

    m_szDivision = {35, 36};
    m_ptDivision = {302, 714};
    m_nDivisionPitch = 35;
    m_aptDivisionCell[0] = {435, 308};
    m_aptDivisionCell[1] = {435, 382};
    m_aptDivisionCell[2] = {541, 345};

    m_FullScreen = Group({268, 714}, {541, 382}, m_szDivision);
    m_ptFullScreenSearch = {93, 657};
    m_AudioPlay = Group(55, 657, 789, 1, 18, 18);
    // One face in the bitmap, larger than the button's own 18 by 18. Three of them end at 789 +
    // 105 = 894, where the date spinners' faces begin.
    m_szAudioPlayCell = {35, 36};

    // The rows: each button 23 right of the one before, each cell 26 (its height and 1) under
    // the one before; sensors and outputs on the cameras' cells.
    constexpr LONG kRowPitch = 23;
    m_aCameraButton[0] = Group(482, 692, 1012, 274, 23, 25);
    // Starts at 1 because each entry reads the one before. Index 15 lands at x 482 + 15 * 23 =
    // 827, its cell at y 274 + 15 * 26 = 664.
    for (int n = 1; n < kSkinCameras; ++n) {
        const SKIN_GROUP& before = m_aCameraButton[n - 1];
        m_aCameraButton[n] =
            Group(before.x + kRowPitch, before.y, before.bx, before.by + before.cy + 1, 23, 25);
    }
    // The copies keep the camera's x and cell, so the camera row must be complete first. With rows
    // at 692, 717 and 742 the 25 high buttons meet without a gap.
    for (int n = 0; n < kSkinCameras; ++n) {
        m_aSensorButton[n] = m_aCameraButton[n];
        m_aSensorButton[n].y = 717;
        m_aOutputButton[n] = m_aCameraButton[n];
        m_aOutputButton[n].y = 742;
    }
    m_ptAllCameraCell = {1044, 831};
    m_szAllCamera = {23, 25};
    m_nAllCameraGap = 3;
    m_rcCameraRows = {350, 697, 920, 760};
    m_SiteLabel = Piece(422, 695, 854, 274, 51, 12);
    m_SensorLabel = Piece(422, 720, 854, 287, 49, 12);
    m_OutputLabel = Piece(422, 746, 854, 300, 58, 12);

    m_aSearchCameraButton[0] = Group(61, 720, 957, 274, 18, 18);
    for (int n = 1; n < kSkinCameras; ++n) {
        const SKIN_GROUP& before = m_aSearchCameraButton[n - 1];
        m_aSearchCameraButton[n] =
            Group(before.x + kRowPitch, before.y, before.bx, before.by + before.cy + 1, 18, 18);
    }
    m_ptAllSearchCameraCell = {957, 577};
    m_szAllSearchCamera = {18, 18};
    m_ptFourCameraShift = {117, -25};

    m_LivePanel = Piece(920, 213, 311, 519, 92, 22);
    m_aPtzPiece[SKIN_PTZ_PIECE_TITLE] = Piece(920, 213, 307, 498, 95, 20);
    m_aPtzPiece[SKIN_PTZ_PIECE_PAD] = Piece(920, 235, 403, 420, 95, 100);
    m_aPtzPiece[SKIN_PTZ_PIECE_LENS] = Piece(920, 340, 499, 420, 95, 70);
    m_aPtzPiece[SKIN_PTZ_PIECE_CAMERA] = Piece(920, 440, 499, 491, 95, 60);
    m_ptPtzCameraText = {959, 471};
    m_nPtzCameraFontHeight = 16;
    m_ptIris = {756, 707};
    m_nIrisPieceGap = 35;
    // m_nIrisPieceGap is also the width of the iris buttons, so the piece starts where they end:
    // 756 + 35 = 791.
    m_IrisPiece = Piece(m_ptIris.x + m_nIrisPieceGap, m_ptIris.y, 1, 846, 118, 16);
    m_PresetPiece = Piece(552, 704, 943, 697, 83, 51);
    m_aPtzButton[SKIN_PTZ_UP] = Group(952, 240, 646, 347, 30, 30);
    m_aPtzButton[SKIN_PTZ_DOWN] = Group(952, 300, 736, 347, 30, 30);
    m_aPtzButton[SKIN_PTZ_LEFT] = Group(922, 270, 826, 347, 30, 30);
    m_aPtzButton[SKIN_PTZ_RIGHT] = Group(982, 270, 646, 378, 30, 30);
    m_aPtzButton[SKIN_PTZ_ZOOM_IN] = Group(922, 345, 736, 378, 30, 30);
    m_aPtzButton[SKIN_PTZ_ZOOM_OUT] = Group(982, 345, 826, 378, 30, 30);
    m_aPtzButton[SKIN_PTZ_FOCUS_IN] = Group(922, 377, 646, 409, 30, 30);
    m_aPtzButton[SKIN_PTZ_FOCUS_OUT] = Group(982, 377, 736, 409, 30, 30);
    m_IrisOpen = Group(m_ptIris.x, m_ptIris.y, 826, 409, m_nIrisPieceGap, 16);
    m_IrisClose = Group(m_ptIris.x, m_ptIris.y + 20, 826, 426, m_nIrisPieceGap, 16);
    // The aux buttons may take a blinking kind from the site: room for four faces each.
    m_aAuxButton[0] = Group(922, 505, 646, 443, 45, 30);
    // Four faces of 45 end at 646 + 180 = 826, just where the cell of m_SlideClose begins on this
    // same bitmap row, 474; m_SlideOpen does the same on row 443.
    m_aAuxButton[1] = Group(970, 505, 646, 474, 45, 30);
    m_aAuxButton[2] = Group(922, 540, 646, 505, 45, 30);
    m_aAuxButton[3] = Group(970, 540, 646, 536, 45, 30);
    m_ptAuxBlankCell = {610, 847};
    m_rcPanTiltGauge = {922, 414, 1012, 422};
    m_rcZoomFocusGauge = {922, 426, 1012, 434};
    m_PresetMode = Group(530, 717, 327, 850, 94, 26);
    // Five to a row, on the cells of the cameras with the same index, so this must follow the
    // camera loop. Index 5 opens the second row at 632, 731 with its cell at y 274 + 5 * 26 = 404.
    for (int k = 0; k < kSkinPresets; ++k)
        m_aPresetButton[k] = Group(632 + kRowPitch * (k % 5), k < 5 ? 704 : 731, m_aCameraButton[k].bx,
                                   m_aCameraButton[k].by, 23, 25);
    m_PatternPreset = Group(430, 704, 1, 984, 92, 22);
    m_rcPatternCombo = {430, 731, 92, 22};

    // Date spinners: up and down side by side, one row each for year, month (day), hour and
    // minute; their faces in two rows of five.
    constexpr LONG kSpinnerRowY[5] = {255, 276, 297, 458, 479};
    // Window and bitmap are stepped differently: pairs in the window, fives in the bitmap, 39
    // apart for three faces of 13. With k = 7 the button stands at 895, 458 and its cell at 972,
    // 15.
    for (int k = 0; k < SKIN_DATE_SPINNERS; ++k)
        m_aDateSpinner[k] =
            Group(882 + 13 * (k % 2), kSpinnerRowY[k / 2], 894 + 39 * (k % 5), 1 + 14 * (k / 5), 13, 13);
    m_aPlayButton[SKIN_PLAY_BACKWARD] = Group(451, 590, 435, 197, 36, 36);
    m_aPlayButton[SKIN_PLAY_STOP] = Group(491, 590, 435, 234, 36, 36);
    m_aPlayButton[SKIN_PLAY_FORWARD] = Group(531, 590, 579, 197, 36, 36);
    m_aPlayButton[SKIN_PLAY_FIRST] = Group(451, 634, 543, 234, 28, 28);
    m_aPlayButton[SKIN_PLAY_STEP_BACK] = Group(483, 634, 627, 234, 28, 28);
    m_aPlayButton[SKIN_PLAY_STEP_FORWARD] = Group(515, 634, 435, 271, 28, 28);
    m_aPlayButton[SKIN_PLAY_LAST] = Group(547, 634, 519, 271, 28, 28);
    m_aSpeedSpinner[SKIN_SPEED_UP] = Group(400, 598, 894, 29, 13, 13);
    m_aSpeedSpinner[SKIN_SPEED_DOWN] = Group(400, 612, 933, 29, 13, 13);
    m_aSpeedSpinner[SKIN_DELAY_UP] = Group(661, 598, 972, 29, 13, 13);
    m_aSpeedSpinner[SKIN_DELAY_DOWN] = Group(661, 612, 1011, 29, 13, 13);
    m_aToolButton[SKIN_TOOL_RESET] = Group(610, 660, 894, 50, 60, 20);
    m_aToolButton[SKIN_TOOL_ORIGINAL_SIZE] = Group(610, 703, 894, 71, 60, 20);
    // Backup and the still tools it opens stand above the band along the bottom edge, which the
    // search panel's folded strip takes.
    m_aToolButton[SKIN_TOOL_SAVE] = Group(140, 673, 894, 92, 45, 25);
    m_aToolButton[SKIN_TOOL_PRINT] = Group(187, 673, 894, 118, 45, 25);
    m_aToolButton[SKIN_TOOL_SAVE_CD] = Group(234, 673, 894, 144, 45, 25);
    m_BackUp = Group(330, 643, 435, 85, 109, 55);
    m_ptBackUpOnCell = {435, m_BackUp.by + m_BackUp.cy + 1};
    m_DateButton = Group(875, 233, 646, 567, 60, 22);
    m_ptDateList = {748, 221};
    m_SearchPanel = Piece(748, 15, 218, 1, 216, 206);
    m_SearchTools = Piece(447, 584, 50, 373, 132, 129);
    m_aSearchStrip[SKIN_STRIP_STANDARD] = Piece(58, 702, 435, 798, 371, 40);
    m_aSearchStrip[SKIN_STRIP_MODEL_1008] = Piece(58, 702, 1, 805, 186, 40);
    // m_ptFourCameraShift must already be set: the strip lands at 58 + 117 = 175, 702 - 25 = 677.
    m_aSearchStrip[SKIN_STRIP_MODEL_1004] =
        Piece(58 + m_ptFourCameraShift.x, 702 + m_ptFourCameraShift.y, 188, 805, 94, 40);
    m_SearchPlayPiece = Piece(596, 645, 1, 683, 312, 96);
    m_SpeedPiece = Piece(341, 588, 218, 290, 79, 38);
    m_DelayPiece = Piece(604, 588, 298, 290, 79, 38);

    m_ptStatusPanel = {748, 221};
    m_ptStatusPanelSource = {1, 1};
    m_nStatusPanelWidth = 216;
    m_nStatusPanelClosedHeight = 45;
    // Equals the way between the two slide buttons below, 532 - 230, so a change here must move
    // m_SlideClose as well.
    m_nSlideDistance = 302;
    m_nSlideStep = 152;
    m_ptCalendar = {784, 311};
    m_szCalendarCell = {19, 16};
    m_ptCalendarSundayCell = {337, 683};
    m_ptCalendarDayCell = {337, 700};
    m_SlideOpen = Group(839, 230, 826, 443, 28, 28);
    m_SlideClose = Group(839, 532, 826, 474, 28, 28);

    m_rcYear = {844, 252, 884, 268};
    m_rcMonth = {844, 272, 884, 294};
    m_rcDay = {844, 295, 884, 310};
    m_rcHour = {844, 455, 884, 471};
    m_rcMinute = {844, 476, 884, 492};
    m_rcSpeedStep = {373, 608, 393, 624};
    m_rcDelayStep = {636, 608, 656, 624};

    m_SiteInfo = Piece(6, 707, 807, 798, 223, 48);
    m_ptSiteInfoSearch = {90, 17};
    m_ptSiteLine1 = {20, 10};
    m_ptSiteLine2 = {20, 27};
    m_ptSiteLine1Search = {110, 27};
    m_ptSiteLine2Search = {110, 44};
    m_ptReceiveLabel = {918, 621};
    m_nReceiveFontHeight = 12;

    m_ptSharpSlider = {676, 665};
    m_ptSizeSlider = {676, 708};
    m_nSliderWidth = 198;
    m_szSliderKnob = {14, 14};
    m_ptSharpKnobCell = {316, 329};
    m_ptSizeKnobCell = {331, 329};
    // The marker begins at the slider's left end. This is a copy, so moving m_ptSizeSlider later
    // leaves it behind.
    m_ptSizeKnob = m_ptSizeSlider;

    m_ptClock = {940, 185};
    m_ptClockSearch = {620, 40};
    m_ptDate = {922, 165};
    m_ptDateSearch = {500, 43};
    m_szDate = {100, 15};
    m_szClockDigit = {10, 18};
    m_szClockColon = {5, 18};

    m_About = Group(145, 6, 746, 884, 43, 16);
    m_Help = Group(205, 6, 746, 1011, 43, 16);
    constexpr LONG kTopToolX[SKIN_TOP_TOOLS] = {287, 324, 355, 388, 425};
    // Must be set before the loop that uses it; cells 19 high and 20 apart put index 4 at y 1011 +
    // 80 = 1091.
    m_nTopToolCellPitch = 20;
    for (int k = 0; k < SKIN_TOP_TOOLS; ++k)
        m_aTopTool[k] = Group(kTopToolX[k], 3, 878, 1011 + m_nTopToolCellPitch * k, 22, 19);
    m_CaptionClose = Group(877, 3, 1043, 787, 18, 18);
    m_CaptionMinimize = Group(856, 3, 1043, 749, 18, 18);
    m_CaptionP2P = Group(800, 3, 1043, 806, 18, 18);
}

std::string CSkinInfoDefault::GetCompanyName() const {
    return "Pentrix Co., Ltd.";
}

std::string CSkinInfoDefault::GetProductTitle() const {
    return LoadResString(IDS_PRODUCT_TITLE);
}

// Only null is checked, so g_pSkinInfo must be cleared before its skin is deleted if a message box
// can still come up.
std::string ProductTitle() {
    return g_pSkinInfo ? g_pSkinInfo->GetProductTitle() : LoadResString(IDS_PRODUCT_TITLE);
}

std::string CSkinInfoOem201::GetCompanyName() const {
    return "TORVEL";
}
// A literal, not the string resource, so a change to string 65354 does not reach this title.
std::string CSkinInfoOem201::GetProductTitle() const {
    return "TORVEL Dizude";
}
std::string CSkinInfoOem202::GetCompanyName() const {
    return "HALVOR";
}
std::string CSkinInfoOem202::GetProductTitle() const {
    return "YELTA Dizude";
}
std::string CSkinInfoOem203::GetCompanyName() const {
    return "ZEQ";
}
std::string CSkinInfoOem203::GetProductTitle() const {
    return "ZEQ Dizude";
}
std::string CSkinInfoOem204::GetCompanyName() const {
    return "SV";
}
std::string CSkinInfoOem204::GetProductTitle() const {
    return "SV Dizude";
}

namespace {

// Returning the base pointer gives each instance the same signature, which lets one table hold
// them all.
template <typename Skin> std::unique_ptr<CSkinInfo> Make() {
    return std::make_unique<Skin>();
}

struct SkinVariant {
    int oemCode;
    std::unique_ptr<CSkinInfo> (*make)();
};
constexpr SkinVariant kVariants[] = {
    {0, Make<CSkinInfoDefault>},  {201, Make<CSkinInfoOem201>}, {202, Make<CSkinInfoOem202>},
    {203, Make<CSkinInfoOem203>}, {204, Make<CSkinInfoOem204>},
};

} // namespace

// A code without a row, such as 200, gives null and does not fall back to row 0, so the caller
// must check. Each match makes a new skin that the caller owns.
std::unique_ptr<CSkinInfo> CreateSkinInfo(int oemCode) {
    for (const SkinVariant& variant : kVariants)
        if (variant.oemCode == oemCode)
            return variant.make();
    return nullptr;
}
