/*
 * Turns a filled skin record into two flat lists, one of button faces and one of panel pieces,
 * saying where each lies in the button bitmap and how large it is. The helpers keep an entry's
 * bitmap corner and size and drop its place in the window. Both lists hold copied numbers and
 * names that are string literals, so they stay valid after the skin is gone. A control added to
 * the record appears here only once it is listed by hand.
 */
#include "source/center/look/SkinCells.h"

namespace {

// The size is that of one face, so the strip in the bitmap is faces times as wide: in the default
// skin "Current screen" begins at x 435 with three faces of 94 and fills x 435 to 716.
SKIN_CELL_INFO Cell(int id, const char* name, const SKIN_GROUP& group, int faces = kSkinButtonFaces) {
    return {id, name, {group.bx, group.by}, {group.cx, group.cy}, faces};
}

// For faces that the record keeps as a bare point, such as an alternative face that borrows its
// button's size. "Audio Play Set" also comes this way although it has a group: in the default skin
// its face is 35 by 36, the group's own size 18 by 18.
SKIN_CELL_INFO Cell(int id, const char* name, POINT cell, SIZE size, int faces = kSkinButtonFaces) {
    return {id, name, cell, size, faces};
}

// Only source and size go on; where the piece lands in the window does not matter to the bitmap.
SKIN_PIECE_INFO Piece(const char* name, const SKIN_PIECE& piece) {
    return {name, {piece.sx, piece.sy}, {piece.cx, piece.cy}};
}

// Indexed from 0 by the camera loops below, so kSkinCameras cannot exceed these 16 names without
// reading past the array.
constexpr const char* kNumbers[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                    "9", "10", "11", "12", "13", "14", "15", "16"};

} // namespace

// Neither id nor name is a unique key: the alternative faces share id 0, and "MU" stands for both
// 1203 (month up) and 1209 (minute up). A control listed with kSkinBlinkingButtonFaces needs room
// for a fourth face on its right: backward play, 36 wide at x 435 in the default skin, takes 144
// and runs right up to x 579, where forward play begins.
std::vector<SKIN_CELL_INFO> GetSkinButtonCells(const tagSKIN_INFO& s) {
    std::vector<SKIN_CELL_INFO> cells = {
        Cell(1007, "Current screen", s.m_CurrentScreen),
        Cell(0, "Current screen (mosaic)", s.m_ptCurrentScreenMosaicCell, s.m_szMainButton),
        Cell(1004, "Search", s.m_Search),
        Cell(1003, "Setup", s.m_Setup),
        Cell(1006, "Connect", s.m_Connect),
        Cell(0, "Connect (connected)", s.m_ptConnectedCell, s.m_szMainButton),
        Cell(1010, "Disconnect", s.m_Disconnect),
        Cell(1261, "Show Tree", s.m_ShowTree),
        Cell(6254, "SHOWLOG", s.m_ShowLog),
        Cell(3, "Close", s.m_CloseLive),
        Cell(0, "Close (PTZ)", s.m_ClosePtz),
        Cell(0, "Close (search)", s.m_CloseSearch),
        Cell(1008, "SITEUP", s.m_SiteUp),
        Cell(1009, "SITEDOWN", s.m_SiteDown),
        Cell(1000, "4 Division", s.m_aptDivisionCell[0], s.m_szDivision),
        Cell(1001, "9 Division", s.m_aptDivisionCell[1], s.m_szDivision),
        Cell(1002, "16 Division", s.m_aptDivisionCell[2], s.m_szDivision),
        Cell(1005, "Full Screen", s.m_FullScreen),
        Cell(1405, "Audio Play Set", {s.m_AudioPlay.bx, s.m_AudioPlay.by}, s.m_szAudioPlayCell),
        Cell(1248, "All", s.m_ptAllCameraCell, s.m_szAllCamera),
        Cell(6256, "AllS", s.m_ptAllSearchCameraCell, s.m_szAllSearchCamera),
        Cell(1084, "Up", s.m_aPtzButton[SKIN_PTZ_UP]),
        Cell(1085, "Down", s.m_aPtzButton[SKIN_PTZ_DOWN]),
        Cell(1086, "Left", s.m_aPtzButton[SKIN_PTZ_LEFT]),
        Cell(1087, "Right", s.m_aPtzButton[SKIN_PTZ_RIGHT]),
        Cell(1088, "ZIN", s.m_aPtzButton[SKIN_PTZ_ZOOM_IN]),
        Cell(1089, "ZOUT", s.m_aPtzButton[SKIN_PTZ_ZOOM_OUT]),
        Cell(1090, "TIN", s.m_aPtzButton[SKIN_PTZ_FOCUS_IN]),
        Cell(1091, "TOUT", s.m_aPtzButton[SKIN_PTZ_FOCUS_OUT]),
        Cell(1381, "IRISO", s.m_IrisOpen),
        Cell(1382, "IRISC", s.m_IrisClose),
        Cell(1092, "C1", s.m_aAuxButton[0], kSkinBlinkingButtonFaces),
        Cell(1093, "C2", s.m_aAuxButton[1], kSkinBlinkingButtonFaces),
        Cell(1094, "C3", s.m_aAuxButton[2], kSkinBlinkingButtonFaces),
        Cell(1095, "C4", s.m_aAuxButton[3], kSkinBlinkingButtonFaces),
        Cell(0, "aux caption", s.m_ptAuxBlankCell, {s.m_aAuxButton[0].cx, s.m_aAuxButton[0].cy},
             kSkinBlinkingButtonFaces),
        Cell(1237, "Presset", s.m_PresetMode),
        Cell(1798, "Patten Preset", s.m_PatternPreset),
        Cell(1113, "SDATE", s.m_DateButton),
        Cell(1201, "YU", s.m_aDateSpinner[SKIN_YEAR_UP]),
        Cell(1202, "YD", s.m_aDateSpinner[SKIN_YEAR_DOWN]),
        Cell(1203, "MU", s.m_aDateSpinner[SKIN_MONTH_UP]),
        Cell(1204, "MD", s.m_aDateSpinner[SKIN_MONTH_DOWN]),
        Cell(1205, "DU", s.m_aDateSpinner[SKIN_DAY_UP]),
        Cell(1206, "DD", s.m_aDateSpinner[SKIN_DAY_DOWN]),
        Cell(1207, "TU", s.m_aDateSpinner[SKIN_HOUR_UP]),
        Cell(1208, "TD", s.m_aDateSpinner[SKIN_HOUR_DOWN]),
        Cell(1209, "MU", s.m_aDateSpinner[SKIN_MINUTE_UP]),
        Cell(1210, "MD", s.m_aDateSpinner[SKIN_MINUTE_DOWN]),
        Cell(1213, "BPlay", s.m_aPlayButton[SKIN_PLAY_BACKWARD], kSkinBlinkingButtonFaces),
        Cell(1214, "STOP", s.m_aPlayButton[SKIN_PLAY_STOP]),
        Cell(1215, "Play", s.m_aPlayButton[SKIN_PLAY_FORWARD], kSkinBlinkingButtonFaces),
        Cell(1216, "First", s.m_aPlayButton[SKIN_PLAY_FIRST]),
        Cell(1217, "-1", s.m_aPlayButton[SKIN_PLAY_STEP_BACK]),
        Cell(1218, "+1", s.m_aPlayButton[SKIN_PLAY_STEP_FORWARD]),
        Cell(1219, "Last", s.m_aPlayButton[SKIN_PLAY_LAST]),
        Cell(1220, "sU", s.m_aSpeedSpinner[SKIN_SPEED_UP]),
        Cell(1221, "sD", s.m_aSpeedSpinner[SKIN_SPEED_DOWN]),
        Cell(1222, "dU", s.m_aSpeedSpinner[SKIN_DELAY_UP]),
        Cell(1223, "dU", s.m_aSpeedSpinner[SKIN_DELAY_DOWN]),
        Cell(1226, "BReset", s.m_aToolButton[SKIN_TOOL_RESET]),
        Cell(1227, "OrgSize", s.m_aToolButton[SKIN_TOOL_ORIGINAL_SIZE]),
        Cell(1228, "Save", s.m_aToolButton[SKIN_TOOL_SAVE]),
        Cell(1229, "Print", s.m_aToolButton[SKIN_TOOL_PRINT]),
        Cell(1230, "SaveCD", s.m_aToolButton[SKIN_TOOL_SAVE_CD]),
        Cell(1231, "BackUp", s.m_BackUp),
        Cell(0, "BackUp (tools shown)", s.m_ptBackUpOnCell, {s.m_BackUp.cx, s.m_BackUp.cy}),
        Cell(1112, "calendar Sunday", s.m_ptCalendarSundayCell, s.m_szCalendarCell),
        Cell(1120, "calendar day", s.m_ptCalendarDayCell, s.m_szCalendarCell),
        Cell(1211, "SBarD", s.m_SlideOpen),
        Cell(1212, "SBarU", s.m_SlideClose),
        Cell(6252, "ABOUT", s.m_About),
        Cell(6253, "HELP", s.m_Help),
        Cell(3001, "Emergency", s.m_aTopTool[SKIN_TOP_EMERGENCY]),
        Cell(3002, "Corvina", s.m_aTopTool[SKIN_TOP_STATUS_MONITOR]),
        Cell(3003, "Astra upgrade", s.m_aTopTool[SKIN_TOP_UPGRADE]),
        Cell(3004, "Backup", s.m_aTopTool[SKIN_TOP_BACKUP]),
        Cell(3005, "Central Work", s.m_aTopTool[SKIN_TOP_CENTRAL_WORK]),
        Cell(3000, "caption Close", s.m_CaptionClose),
        Cell(1191, "Min", s.m_CaptionMinimize),
        Cell(1193, "P2P", s.m_CaptionP2P),
    };
    // The row cells serve the cameras (and the sensors, outputs and presets of the same number).
    for (int n = 0; n < kSkinCameras; ++n)
        cells.push_back(Cell(1052 + n, kNumbers[n], s.m_aCameraButton[n]));
    // Sixteen search cameras take the ids 1096 to 1111; 1112 belongs to the calendar, so a
    // seventeenth would clash with it.
    for (int n = 0; n < kSkinCameras; ++n)
        cells.push_back(Cell(1096 + n, kNumbers[n], s.m_aSearchCameraButton[n]));
    return cells;
}

// The status panel and the two slider markers have no SKIN_PIECE in the record, so their entries
// are put together from single fields. The status panel counts at its full length, the closed
// height plus the distance it slides: 45 + 302 = 347 rows in the default skin.
std::vector<SKIN_PIECE_INFO> GetSkinPieces(const tagSKIN_INFO& s) {
    return {
        Piece("live panel", s.m_LivePanel),
        Piece("PTZ title", s.m_aPtzPiece[SKIN_PTZ_PIECE_TITLE]),
        Piece("PTZ pad", s.m_aPtzPiece[SKIN_PTZ_PIECE_PAD]),
        Piece("PTZ lens", s.m_aPtzPiece[SKIN_PTZ_PIECE_LENS]),
        Piece("PTZ camera", s.m_aPtzPiece[SKIN_PTZ_PIECE_CAMERA]),
        Piece("iris", s.m_IrisPiece),
        Piece("presets", s.m_PresetPiece),
        Piece("site label", s.m_SiteLabel),
        Piece("sensor label", s.m_SensorLabel),
        Piece("output label", s.m_OutputLabel),
        Piece("search panel", s.m_SearchPanel),
        {"status panel",
         s.m_ptStatusPanelSource,
         {s.m_nStatusPanelWidth, s.m_nStatusPanelClosedHeight + s.m_nSlideDistance}},
        Piece("search tools", s.m_SearchTools),
        Piece("search cameras", s.m_aSearchStrip[SKIN_STRIP_STANDARD]),
        Piece("search cameras (model 1008)", s.m_aSearchStrip[SKIN_STRIP_MODEL_1008]),
        Piece("search cameras (model 1004)", s.m_aSearchStrip[SKIN_STRIP_MODEL_1004]),
        Piece("play panel", s.m_SearchPlayPiece),
        Piece("speed", s.m_SpeedPiece),
        Piece("delay", s.m_DelayPiece),
        Piece("site information", s.m_SiteInfo),
        {"zoom marker", s.m_ptSharpKnobCell, s.m_szSliderKnob},
        {"size marker", s.m_ptSizeKnobCell, s.m_szSliderKnob},
    };
}
