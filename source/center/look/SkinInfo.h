// The skin record: every place, bitmap cell, panel piece and text box of the skinned main window
// (1024 x 768, client coordinates, origin top left), the caption font that suits the user's
// language, and the OEM customer's company name and product title. One record exists while the
// client runs, reached through g_pSkinInfo; the start-up makes the class of the OEM variant.
//
// Cells are corners in the button bitmap (\RX9Btns.Bmp): a control's first face is there, at the
// control's size, and its further faces lie side by side to the right. Pieces are copied from the
// same bitmap into the window. All variants share one set of numbers; only the two texts differ.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A control's place in the window.
struct SKIN_PLACE {
    LONG x, y;
    LONG cx, cy;
};
// A control's place with the corner of its first face in the button bitmap; the face has the
// control's size.
struct SKIN_GROUP {
    LONG x, y;
    LONG bx, by;
    LONG cx, cy;
};
// A rectangle of the button bitmap (source sx, sy; size cx, cy) copied to x, y of the window.
struct SKIN_PIECE {
    LONG x, y;
    LONG sx, sy;
    LONG cx, cy;
};
static_assert(sizeof(SKIN_PLACE) == 16 && sizeof(SKIN_GROUP) == 24 && sizeof(SKIN_PIECE) == 24);

inline constexpr int kSkinCameras = 16;
inline constexpr int kSkinPresets = 10;
inline constexpr int kSkinCalendarCells = 42;
inline constexpr size_t kSkinFaceSize = 64; // caption font face: up to 63 bytes and a NUL

// Indices of the arrays below.
enum SkinDateSpinner { // 1201-1210
    SKIN_YEAR_UP,
    SKIN_YEAR_DOWN,
    SKIN_MONTH_UP,
    SKIN_MONTH_DOWN,
    SKIN_DAY_UP,
    SKIN_DAY_DOWN,
    SKIN_HOUR_UP,
    SKIN_HOUR_DOWN,
    SKIN_MINUTE_UP,
    SKIN_MINUTE_DOWN,
    SKIN_DATE_SPINNERS
};
enum SkinPlayButton { // 1213-1219
    SKIN_PLAY_BACKWARD,
    SKIN_PLAY_STOP,
    SKIN_PLAY_FORWARD,
    SKIN_PLAY_FIRST,
    SKIN_PLAY_STEP_BACK,
    SKIN_PLAY_STEP_FORWARD,
    SKIN_PLAY_LAST,
    SKIN_PLAY_BUTTONS
};
enum SkinSpeedSpinner { // 1220-1223
    SKIN_SPEED_UP,
    SKIN_SPEED_DOWN,
    SKIN_DELAY_UP,
    SKIN_DELAY_DOWN,
    SKIN_SPEED_SPINNERS
};
enum SkinToolButton { // 1226-1230; the BackUp button (1231) has a record of its own
    SKIN_TOOL_RESET,
    SKIN_TOOL_ORIGINAL_SIZE,
    SKIN_TOOL_SAVE,
    SKIN_TOOL_PRINT,
    SKIN_TOOL_SAVE_CD,
    SKIN_TOOL_BUTTONS
};
enum SkinPtzButton { // 1084-1091
    SKIN_PTZ_UP,
    SKIN_PTZ_DOWN,
    SKIN_PTZ_LEFT,
    SKIN_PTZ_RIGHT,
    SKIN_PTZ_ZOOM_IN,
    SKIN_PTZ_ZOOM_OUT,
    SKIN_PTZ_FOCUS_IN,
    SKIN_PTZ_FOCUS_OUT,
    SKIN_PTZ_BUTTONS
};
enum SkinPtzPiece {
    SKIN_PTZ_PIECE_TITLE,
    SKIN_PTZ_PIECE_PAD,
    SKIN_PTZ_PIECE_LENS,
    SKIN_PTZ_PIECE_CAMERA,
    SKIN_PTZ_PIECES
};
enum SkinTopTool { // 3001-3005
    SKIN_TOP_EMERGENCY,
    SKIN_TOP_STATUS_MONITOR,
    SKIN_TOP_UPGRADE,
    SKIN_TOP_BACKUP,
    SKIN_TOP_CENTRAL_WORK,
    SKIN_TOP_TOOLS
};
enum SkinSearchStrip { SKIN_STRIP_STANDARD, SKIN_STRIP_MODEL_1008, SKIN_STRIP_MODEL_1004, SKIN_STRIPS };

// The record itself; every entry is zero until a skin fills it.
struct tagSKIN_INFO {
    // Words 0-10: the style code and the two video areas, which the display window reads and
    // writes back by word.
    LONG m_nSkinStyle; // 100; the clock painter and the panel slide take their standard branches
    LONG m_nReserved1;
    SKIN_PLACE m_rcLiveVideo; // words 2-5: the large video area of the live layout
    LONG m_nReserved6;
    SKIN_PLACE m_rcSearchVideo; // words 7-10: the standard video area of the search layout

    // The right-hand column of large buttons (94 x 33, x 928) and its alternative faces.
    SIZE m_szMainButton;
    LONG m_nColumnX;
    SKIN_GROUP m_CurrentScreen;        // 1007
    SKIN_GROUP m_Search;               // 1004
    SKIN_GROUP m_Setup;                // 1003
    SKIN_GROUP m_Connect;              // 1006
    SKIN_GROUP m_Disconnect;           // 1010
    POINT m_ptCurrentScreenMosaicCell; // "Current screen" while the mosaic is on
    POINT m_ptConnectedCell;           // "Connect" once a site is connected (a dial-up line up)
    SKIN_GROUP m_ShowTree;             // 1261
    SKIN_GROUP m_ShowLog;              // 6254, in the column (OEM 202)
    SKIN_PLACE m_rcShowLogCd;          // 6254 when the client runs from a CD
    SKIN_PLACE m_rcLogList;            // 4254 in the live layout
    POINT m_ptLogListSearch;           // 4254 in the search layout
    LONG m_nLogListYOem202;            // 4254's y in OEM variant 202
    RECT m_rcProgress;                 // the progress bar (OEM 202: 4 higher)
    LONG m_nProgressLiftOem202;

    // "Close" (3) in its three looks.
    SKIN_GROUP m_CloseLive;
    SKIN_GROUP m_ClosePtz;
    SKIN_GROUP m_CloseSearch;

    // Site up and down (1008, 1009), beside the site information box; the search layout's site
    // buttons (5249, 1250) take their faces and stand at their own places, shown or hidden.
    SKIN_GROUP m_SiteUp;
    SKIN_GROUP m_SiteDown;
    POINT m_ptSearchSiteUp;
    POINT m_ptSearchSiteDown;
    POINT m_ptSearchSiteUpHidden;
    POINT m_ptSearchSiteDownHidden;

    // Division buttons (1000-1002): one size, one origin (stacked there while hidden, a row 35
    // apart while shown), a cell each.
    SIZE m_szDivision;
    POINT m_ptDivision;
    LONG m_nDivisionPitch;
    POINT m_aptDivisionCell[3];

    // "Full Screen" (1005) in each layout, one size and face; "Audio Play Set" (1405) in the search
    // layout, whose face cell is larger than the button.
    SKIN_GROUP m_FullScreen;
    POINT m_ptFullScreenSearch;
    SKIN_GROUP m_AudioPlay;
    SIZE m_szAudioPlayCell;

    // The three rows of sixteen under the video area: cameras (1052-1067), sensor indicators
    // (1068-1083) and control outputs (3081-3096), all on the same sixteen cells; "All" (1248).
    SKIN_GROUP m_aCameraButton[kSkinCameras];
    SKIN_GROUP m_aSensorButton[kSkinCameras];
    SKIN_GROUP m_aOutputButton[kSkinCameras];
    POINT m_ptAllCameraCell;
    SIZE m_szAllCamera;
    LONG m_nAllCameraGap; // "All" after camera 16
    RECT m_rcCameraRows;  // invalidated when the rows change
    // Row labels at x 422 to the left of the rows.
    SKIN_PIECE m_SiteLabel;
    SKIN_PIECE m_SensorLabel;
    SKIN_PIECE m_OutputLabel;

    // The search layout's camera row (1096-1111), its "All" (6256) and the shift of a
    // four-camera site's row.
    SKIN_GROUP m_aSearchCameraButton[kSkinCameras];
    POINT m_ptAllSearchCameraCell;
    SIZE m_szAllSearchCamera;
    POINT m_ptFourCameraShift;

    // The live panel and the PTZ panel.
    SKIN_PIECE m_LivePanel;
    SKIN_PIECE m_aPtzPiece[SKIN_PTZ_PIECES];
    POINT m_ptPtzCameraText;
    LONG m_nPtzCameraFontHeight;
    POINT m_ptIris; // IRISO; the iris piece goes 35 to its right
    LONG m_nIrisPieceGap;
    SKIN_PIECE m_IrisPiece;
    SKIN_PIECE m_PresetPiece;
    SKIN_GROUP m_aPtzButton[SKIN_PTZ_BUTTONS];
    SKIN_GROUP m_IrisOpen;      // 1381
    SKIN_GROUP m_IrisClose;     // 1382
    SKIN_GROUP m_aAuxButton[4]; // C1-C4 (1092-1095)
    POINT m_ptAuxBlankCell;     // the face of an aux button that shows its caption text
    RECT m_rcPanTiltGauge;      // the speed steps' level bars
    RECT m_rcZoomFocusGauge;
    // Presets: "Presset" (1237), presets 1-10 (1232-1236, 1238-1242) on camera cells 1-10,
    // "Patten Preset" (1798) and the pattern combo box (1717).
    SKIN_GROUP m_PresetMode;
    SKIN_GROUP m_aPresetButton[kSkinPresets];
    SKIN_GROUP m_PatternPreset;
    SKIN_PLACE m_rcPatternCombo;

    // The search layout: spinners, playback and picture tools, the date button and the panel
    // pieces.
    SKIN_GROUP m_aDateSpinner[SKIN_DATE_SPINNERS];
    SKIN_GROUP m_aPlayButton[SKIN_PLAY_BUTTONS];
    SKIN_GROUP m_aSpeedSpinner[SKIN_SPEED_SPINNERS];
    SKIN_GROUP m_aToolButton[SKIN_TOOL_BUTTONS];
    SKIN_GROUP m_BackUp;     // 1231, tools closed
    POINT m_ptBackUpOnCell;  // 1231 while the save and print tools are shown
    SKIN_GROUP m_DateButton; // 1113
    POINT m_ptDateList;      // where the date list dialog opens
    SKIN_PIECE m_SearchPanel;
    SKIN_PIECE m_SearchTools;
    SKIN_PIECE m_aSearchStrip[SKIN_STRIPS];
    SKIN_PIECE m_SearchPlayPiece; // the marker strips' panel
    SKIN_PIECE m_SpeedPiece;
    SKIN_PIECE m_DelayPiece;

    // The sliding status panel under the search panel: the piece at its origin grows from its
    // closed height by the slide offset up to the slide distance, its source starting at
    // (source x, source y + distance - offset). Its calendar and its two arrow buttons.
    POINT m_ptStatusPanel;
    POINT m_ptStatusPanelSource;
    LONG m_nStatusPanelWidth;
    LONG m_nStatusPanelClosedHeight;
    LONG m_nSlideDistance;
    LONG m_nSlideStep;
    POINT m_ptCalendar;
    SIZE m_szCalendarCell;
    POINT m_ptCalendarSundayCell;
    POINT m_ptCalendarDayCell;
    SKIN_GROUP m_SlideOpen;  // "SBarD" (1211)
    SKIN_GROUP m_SlideClose; // "SBarU" (1212)

    // Text boxes of the search layout.
    RECT m_rcYear;
    RECT m_rcMonth;
    RECT m_rcDay;
    RECT m_rcHour;
    RECT m_rcMinute;
    RECT m_rcSpeedStep;
    RECT m_rcDelayStep;

    // The site information box of the LAN status panel and its two lines.
    SKIN_PIECE m_SiteInfo;
    POINT m_ptSiteInfoSearch;
    POINT m_ptSiteLine1; // from the box's corner
    POINT m_ptSiteLine2;
    POINT m_ptSiteLine1Search;
    POINT m_ptSiteLine2Search;
    POINT m_ptReceiveLabel;
    LONG m_nReceiveFontHeight;

    // The marker strips of the picture tools: the zoom (smooth/sharp) strip and the picture-size
    // strip, one width; their markers share a size.
    POINT m_ptSharpSlider;
    POINT m_ptSizeSlider;
    LONG m_nSliderWidth;
    SIZE m_szSliderKnob;
    POINT m_ptSharpKnobCell;
    POINT m_ptSizeKnobCell;
    POINT m_ptSizeKnob; // the size marker at rest: the strip's left end

    // The clock and date of each layout; the clock's digit strip cells are stretched to these.
    POINT m_ptClock;
    POINT m_ptClockSearch;
    POINT m_ptDate;
    POINT m_ptDateSearch;
    SIZE m_szDate;
    SIZE m_szClockDigit;
    SIZE m_szClockColon;

    // The top row: "ABOUT", "HELP", the tool buttons (3001-3005) and the caption buttons close
    // (3000), minimise (1191) and P2P (1193).
    SKIN_GROUP m_About;
    SKIN_GROUP m_Help;
    SKIN_GROUP m_aTopTool[SKIN_TOP_TOOLS];
    LONG m_nTopToolCellPitch;
    SKIN_GROUP m_CaptionClose;
    SKIN_GROUP m_CaptionMinimize;
    SKIN_GROUP m_CaptionP2P;

    // The caption font, with the character set for its face.
    char m_szCaptionFace[kSkinFaceSize];
    LONG m_nCaptionCharSet;

    // The connection indicator (25 x 10) of skins of layout kind 40.
    POINT m_ptIndicator;
};

static_assert(offsetof(tagSKIN_INFO, m_rcLiveVideo) == 2 * 4, "the live video area is words 2-5");
static_assert(offsetof(tagSKIN_INFO, m_rcSearchVideo) == 7 * 4, "the search video area is words 7-10");

// Character sets of the caption font.
inline constexpr LONG SKIN_CHARSET_ANSI = 0;
inline constexpr LONG SKIN_CHARSET_HANGUL = 129;

class CSkinInfo : public tagSKIN_INFO {
public:
    // Every entry zero, then the caption font for g_strLanguage.
    CSkinInfo();
    CSkinInfo(const CSkinInfo&) = delete;
    CSkinInfo& operator=(const CSkinInfo&) = delete;
    virtual ~CSkinInfo();

    virtual std::string GetCompanyName() const = 0;
    virtual std::string GetProductTitle() const = 0;

private:
    // The caption font by a language name, compared whole and with its case: "Japanese" takes
    // the Shift-JIS face MS P Gothic with character set 0, "Korean" the face Gulim with character
    // set 129 (Hangul), anything else Arial with 0.
    void SelectCaptionFont(const char* language);
};

// The skin of the default variant and the numbers every variant shares.
class CSkinInfoDefault : public CSkinInfo {
public:
    CSkinInfoDefault();
    std::string GetCompanyName() const override;
    std::string GetProductTitle() const override; // string 65354
};

class CSkinInfoOem201 : public CSkinInfoDefault {
public:
    std::string GetCompanyName() const override;
    std::string GetProductTitle() const override;
};
class CSkinInfoOem202 : public CSkinInfoDefault {
public:
    std::string GetCompanyName() const override;
    std::string GetProductTitle() const override;
};
class CSkinInfoOem203 : public CSkinInfoDefault {
public:
    std::string GetCompanyName() const override;
    std::string GetProductTitle() const override;
};
class CSkinInfoOem204 : public CSkinInfoDefault {
public:
    std::string GetCompanyName() const override;
    std::string GetProductTitle() const override;
};

// The skin of an OEM variant code (0, 201, 202, 203, 204); none for any other code, which ends
// the start-up.
std::unique_ptr<CSkinInfo> CreateSkinInfo(int oemCode);

// The client's one skin record; made by the start-up after the layout table, deleted at exit.
extern CSkinInfo* g_pSkinInfo;
