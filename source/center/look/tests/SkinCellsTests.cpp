/*
 * Checks the default skin record as plain geometry, without opening a picture. GetSkinButtonCells
 * and GetSkinPieces give the source rectangles in the button bitmap, which BitmapAreas turns into
 * named areas; Placed does the same for positions in the window. ExpectApart then compares the
 * areas pair by pair and names the two that collide. The other checks cover which control ids have
 * a cell, how many faces each cell has, and whether the controls fit into 1024 by 768.
 */
#include "source/center/look/SkinCells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Area {
    std::string name;
    LONG left, top, right, bottom; // right and bottom exclusive
};

// Edges that merely touch don't count: a strip ending at 54 and one beginning at 54 are apart.
bool Overlap(const Area& a, const Area& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A cell counts with its whole strip: one 54 wide with three faces takes up 162.
std::vector<Area> BitmapAreas(const tagSKIN_INFO& skin) {
    std::vector<Area> areas;
    for (const SKIN_CELL_INFO& c : GetSkinButtonCells(skin))
        areas.push_back({std::string("cell ") + c.name + " (" + std::to_string(c.id) + ")", c.cell.x,
                         c.cell.y, c.cell.x + c.size.cx * c.faces, c.cell.y + c.size.cy});
    for (const SKIN_PIECE_INFO& p : GetSkinPieces(skin))
        areas.push_back({std::string("piece ") + p.name, p.source.x, p.source.y, p.source.x + p.size.cx,
                         p.source.y + p.size.cy});
    return areas;
}

// Uses x and y, the place in the window, and not bx and by, the place in the bitmap. The name is
// copied into the Area, so callers may pass the c_str() of a temporary string.
Area Placed(const char* name, const SKIN_GROUP& g) {
    return {name, g.x, g.y, g.x + g.cx, g.y + g.cy};
}

// Each pair is compared once, and a failure doesn't stop the loop, so one run lists all
// collisions.
void ExpectApart(const std::vector<Area>& areas) {
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE(Overlap(areas[i], areas[j])) << areas[i].name << " and " << areas[j].name;
}

} // namespace

TEST(SkinCells, EveryFaceStripAndPieceHasItsOwnPlaceInTheButtonBitmap) {
    const CSkinInfoDefault skin;
    const std::vector<Area> areas = BitmapAreas(skin);
    ExpectApart(areas);
    for (const Area& a : areas) {
        EXPECT_GE(a.left, 0) << a.name;
        EXPECT_GE(a.top, 0) << a.name;
        // An area without width or height could pass the overlap check unnoticed, so a positive
        // size is asked for as well.
        EXPECT_GT(a.right, a.left) << a.name;
        EXPECT_GT(a.bottom, a.top) << a.name;
    }
}

TEST(SkinCells, SharedCellsAreListedOnceAndEveryControlWithAFaceIsThere) {
    const CSkinInfoDefault skin;
    const std::vector<SKIN_CELL_INFO> cells = GetSkinButtonCells(skin);
    std::vector<int> ids;
    // Cells with id 0 can't be looked up by control and are left out here; the check of the face
    // counts below still takes them in.
    for (const SKIN_CELL_INFO& c : cells)
        if (c.id != 0)
            ids.push_back(c.id);
    const auto has = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    const int expected[] = {3,    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1084,
                            1091, 1092, 1095, 1113, 1201, 1210, 1213, 1219, 1220, 1223, 1226, 1231, 1237,
                            1248, 1261, 1381, 1382, 1405, 1798, 3000, 1191, 1193, 3001, 3005, 6252, 6253,
                            6254, 6256, 1052, 1067, 1096, 1111, 1112, 1120, 1211, 1212};
    for (int id : expected)
        EXPECT_TRUE(has(id)) << id;
    // Sensors, outputs and presets wear the camera cells.
    for (int id : {1068, 3081, 1232})
        EXPECT_FALSE(has(id)) << id;
    // The blinking kinds (the play toggles, and the aux buttons, whose kind the site chooses) have
    // a fourth face.
    for (const SKIN_CELL_INFO& c : cells) {
        // So 1213 must have four faces and its neighbour 1216 three. The aux captions are
        // recognised by name instead of id.
        const bool blinking = c.id == 1213 || c.id == 1215 || (c.id >= 1092 && c.id <= 1095) ||
                              std::string(c.name) == "aux caption";
        EXPECT_EQ(c.faces, blinking ? 4 : 3) << c.name;
    }
}

TEST(SkinCells, ControlsOfOneLayoutStandApartInsideTheWindow) {
    const CSkinInfoDefault s;
    // The camera control layout and the search layout are gathered in separate lists. Controls are
    // compared only within one list, so the two layouts may use the same part of the window.
    std::vector<Area> ptz = {Placed("Close PTZ", s.m_ClosePtz),
                             Placed("IRISO", s.m_IrisOpen),
                             Placed("IRISC", s.m_IrisClose),
                             Placed("Presset", s.m_PresetMode),
                             Placed("Patten Preset", s.m_PatternPreset),
                             {"pattern combo", s.m_rcPatternCombo.x, s.m_rcPatternCombo.y,
                              s.m_rcPatternCombo.x + s.m_rcPatternCombo.cx,
                              s.m_rcPatternCombo.y + s.m_rcPatternCombo.cy}};
    for (int k = 0; k < SKIN_PTZ_BUTTONS; ++k)
        ptz.push_back(Placed(("PTZ " + std::to_string(k)).c_str(), s.m_aPtzButton[k]));
    for (int k = 0; k < 4; ++k)
        ptz.push_back(Placed(("aux " + std::to_string(k + 1)).c_str(), s.m_aAuxButton[k]));
    for (int k = 0; k < kSkinPresets; ++k)
        ptz.push_back(Placed(("preset " + std::to_string(k + 1)).c_str(), s.m_aPresetButton[k]));
    ptz.push_back({"gauge", s.m_rcPanTiltGauge.left, s.m_rcPanTiltGauge.top, s.m_rcPanTiltGauge.right,
                   s.m_rcPanTiltGauge.bottom});
    ptz.push_back({"gauge 2", s.m_rcZoomFocusGauge.left, s.m_rcZoomFocusGauge.top, s.m_rcZoomFocusGauge.right,
                   s.m_rcZoomFocusGauge.bottom});
    // The number is drawn as text and has no size in the record, so a box 20 wide and one font
    // height tall stands for it.
    ptz.push_back({"PTZ camera number", s.m_ptPtzCameraText.x, s.m_ptPtzCameraText.y,
                   s.m_ptPtzCameraText.x + 20, s.m_ptPtzCameraText.y + s.m_nPtzCameraFontHeight});
    ExpectApart(ptz);

    // The full screen button has a position of its own in this layout but keeps the size of
    // m_FullScreen, so its area is put together by hand.
    std::vector<Area> search = {Placed("Close search", s.m_CloseSearch),
                                Placed("BackUp", s.m_BackUp),
                                Placed("SBarD", s.m_SlideOpen),
                                Placed("SDATE", s.m_DateButton),
                                {"Full Screen", s.m_ptFullScreenSearch.x, s.m_ptFullScreenSearch.y,
                                 s.m_ptFullScreenSearch.x + s.m_FullScreen.cx,
                                 s.m_ptFullScreenSearch.y + s.m_FullScreen.cy},
                                Placed("Audio Play Set", s.m_AudioPlay)};
    // The two day spinners are not part of this comparison.
    for (int k = 0; k < SKIN_DATE_SPINNERS; ++k)
        if (k != SKIN_DAY_UP && k != SKIN_DAY_DOWN)
            search.push_back(Placed(("date spinner " + std::to_string(k)).c_str(), s.m_aDateSpinner[k]));
    for (int k = 0; k < SKIN_PLAY_BUTTONS; ++k)
        search.push_back(Placed(("play " + std::to_string(k)).c_str(), s.m_aPlayButton[k]));
    for (int k = 0; k < SKIN_SPEED_SPINNERS; ++k)
        search.push_back(Placed(("speed " + std::to_string(k)).c_str(), s.m_aSpeedSpinner[k]));
    for (int k = 0; k < SKIN_TOOL_BUTTONS; ++k)
        search.push_back(Placed(("tool " + std::to_string(k)).c_str(), s.m_aToolButton[k]));
    for (int n = 0; n < kSkinCameras; ++n)
        search.push_back(
            Placed(("search camera " + std::to_string(n + 1)).c_str(), s.m_aSearchCameraButton[n]));
    ExpectApart(search);

    for (const auto* layout : {&ptz, &search})
        for (const Area& a : *layout) {
            EXPECT_GE(a.left, 0) << a.name;
            EXPECT_GE(a.top, 0) << a.name;
            EXPECT_LE(a.right, 1024) << a.name;
            EXPECT_LE(a.bottom, 768) << a.name;
        }
    // Six digits and two colons, for hours, minutes and seconds. Digits 10 wide and colons 5 wide
    // would make 70.
    const LONG clockWidth = 6 * s.m_szClockDigit.cx + 2 * s.m_szClockColon.cx;
    EXPECT_LE(s.m_ptClock.x + clockWidth, 1024);
    EXPECT_LE(s.m_ptDate.x + s.m_szDate.cx, 1024);
    // In the search layout the date stands to the left of the clock and must end before the clock
    // begins.
    EXPECT_LE(s.m_ptDateSearch.x + s.m_szDate.cx, s.m_ptClockSearch.x);
}
