/*
 * Pins the skin records to literal numbers, so a changed coordinate or cell shows up as a named
 * failure. Small helpers flatten places, cells, points and rectangles into vectors of LONG, which
 * lets unlike fields share one table and one comparison. The default skin is checked in detail,
 * and the variants are then compared with it byte for byte, so its numbers vouch for theirs. Skins
 * pick their caption font from the global g_strLanguage while they are being built, so a test that
 * needs a certain language must set it before constructing a skin.
 */
#include "source/center/look/SkinInfo.h"

#include "platform/strings/ResString.h"
#include "source/center/common/LanguageName.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Values = std::vector<LONG>;

// The V overloads list a structure's fields in a fixed order, and the expected lists in the tests
// must follow that order. A vector brings its own equality and prints element by element when
// EXPECT_EQ fails.
Values V(const SKIN_PLACE& p) {
    return {p.x, p.y, p.cx, p.cy};
}
Values V(const SKIN_GROUP& g) {
    return {g.x, g.y, g.bx, g.by, g.cx, g.cy};
}
Values V(const SKIN_PIECE& p) {
    return {p.x, p.y, p.sx, p.sy, p.cx, p.cy};
}
Values V(const POINT& p) {
    return {p.x, p.y};
}
Values V(const SIZE& s) {
    return {s.cx, s.cy};
}
Values V(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}
// Leaves bx and by out, so a row built with Place still passes if the cell changes, unless another
// row reads it through Cell or V.
Values Place(const SKIN_GROUP& g) {
    return {g.x, g.y, g.cx, g.cy};
}
Values Cell(const SKIN_GROUP& g) {
    return {g.bx, g.by};
}

// The language for one test, restored afterwards.
class ScopedLanguage {
public:
    // The old value is saved in the initialiser list, before the body overwrites the global.
    explicit ScopedLanguage(std::string language) : m_old(g_strLanguage) {
        g_strLanguage = std::move(language);
    }
    // Runs on every normal way out of the scope, including the return from a failed ASSERT, so one
    // test's language does not reach the next. Nested guards unwind in reverse, each putting back
    // what it found.
    ~ScopedLanguage() { g_strLanguage = m_old; }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    std::string m_old;
};

// Narrows a skin to its tagSKIN_INFO base, so that memcmp starts at the record itself. The whole
// object also holds a virtual table pointer, which differs between the variant classes and would
// spoil a byte comparison.
const tagSKIN_INFO& Record(const CSkinInfo& skin) {
    return skin;
}

} // namespace

// Expected values are either typed out or written as a start plus pitch times index. Camera 16,
// for example, stands at x 482 + 23 * 15 = 827 with its cell at y 274 + 26 * 15 = 664, the same
// two numbers that the output 16 row gives directly.
TEST(SkinInfo, TheDefaultSkinHoldsEveryGivenNumber) {
    const CSkinInfoDefault s;
    const struct {
        const char* what;
        // Braces round a single number give a list with one element, not a vector of that length,
        // so {s.m_nColumnX} compares as {928}.
        Values actual;
        Values expected;
    } rows[] = {
        {"style code", {s.m_nSkinStyle}, {100}},
        {"large video area", V(s.m_rcLiveVideo), {15, 28, 880, 660}},
        {"standard video area", V(s.m_rcSearchVideo), {74, 79, 640, 480}},
        {"main button size", V(s.m_szMainButton), {94, 33}},
        {"column x", {s.m_nColumnX}, {928}},
        {"Current screen", Place(s.m_CurrentScreen), {928, 238, 94, 33}},
        {"Search", Place(s.m_Search), {928, 274, 94, 33}},
        {"Setup", Place(s.m_Setup), {928, 310, 94, 33}},
        {"Connect", Place(s.m_Connect), {928, 346, 94, 33}},
        {"Disconnect", Place(s.m_Disconnect), {928, 382, 94, 33}},
        {"Close live", V(s.m_CloseLive), {931, 676, 854, 189, 83, 84}},
        {"Close PTZ place", Place(s.m_ClosePtz), {931, 676, 84, 83}},
        {"Close search", V(s.m_CloseSearch), {950, 702, 222, 624, 58, 58}},
        {"Current screen cell", Cell(s.m_CurrentScreen), {435, 594}},
        {"Current screen mosaic cell", V(s.m_ptCurrentScreenMosaicCell), {435, 730}},
        {"Connect cell", Cell(s.m_Connect), {435, 696}},
        {"Connect connected cell", V(s.m_ptConnectedCell), {435, 764}},
        {"SITEUP place", Place(s.m_SiteUp), {236, 709, 29, 21}},
        {"SITEDOWN place", Place(s.m_SiteDown), {236, 731, 29, 21}},
        {"search site buttons shown",
         {s.m_ptSearchSiteUp.x, s.m_ptSearchSiteUp.y, s.m_ptSearchSiteDown.x, s.m_ptSearchSiteDown.y},
         {60, 19, 60, 40}},
        {"search site buttons hidden",
         {s.m_ptSearchSiteUpHidden.x, s.m_ptSearchSiteUpHidden.y, s.m_ptSearchSiteDownHidden.x,
          s.m_ptSearchSiteDownHidden.y},
         {60, 14, 60, 35}},
        {"division size", V(s.m_szDivision), {35, 36}},
        {"division origin", V(s.m_ptDivision), {302, 714}},
        {"division pitch", {s.m_nDivisionPitch}, {35}},
        {"division cells",
         {s.m_aptDivisionCell[0].x, s.m_aptDivisionCell[0].y, s.m_aptDivisionCell[1].x,
          s.m_aptDivisionCell[1].y, s.m_aptDivisionCell[2].x, s.m_aptDivisionCell[2].y},
         {435, 308, 435, 382, 541, 345}},
        {"Full Screen live", V(s.m_FullScreen), {268, 714, 541, 382, 35, 36}},
        {"Full Screen search", V(s.m_ptFullScreenSearch), {93, 657}},
        {"Audio Play Set", V(s.m_AudioPlay), {55, 657, 789, 1, 18, 18}},
        {"Audio Play Set cell", V(s.m_szAudioPlayCell), {35, 36}},
        {"camera 1", V(s.m_aCameraButton[0]), {482, 692, 1012, 274, 23, 25}},
        {"camera 16", V(s.m_aCameraButton[15]), {482 + 23 * 15, 692, 1012, 274 + 26 * 15, 23, 25}},
        {"sensor 1", V(s.m_aSensorButton[0]), {482, 717, 1012, 274, 23, 25}},
        {"output 16", V(s.m_aOutputButton[15]), {827, 742, 1012, 664, 23, 25}},
        {"All cell", V(s.m_ptAllCameraCell), {1044, 831}},
        {"camera rows strip", V(s.m_rcCameraRows), {350, 697, 920, 760}},
        {"site label", V(s.m_SiteLabel), {422, 695, 854, 274, 51, 12}},
        {"sensor label", V(s.m_SensorLabel), {422, 720, 854, 287, 49, 12}},
        {"output label", V(s.m_OutputLabel), {422, 746, 854, 300, 58, 12}},
        {"search camera 1", V(s.m_aSearchCameraButton[0]), {61, 720, 957, 274, 18, 18}},
        {"search camera 16", V(s.m_aSearchCameraButton[15]), {61 + 23 * 15, 720, 957, 274 + 19 * 15, 18, 18}},
        {"AllS cell", V(s.m_ptAllSearchCameraCell), {957, 577}},
        {"four-camera shift", V(s.m_ptFourCameraShift), {117, -25}},
        {"live panel", V(s.m_LivePanel), {920, 213, 311, 519, 92, 22}},
        {"first PTZ piece", V(s.m_aPtzPiece[0]), {920, 213, 307, 498, 95, 20}},
        {"PTZ camera text",
         {s.m_ptPtzCameraText.x, s.m_ptPtzCameraText.y, s.m_nPtzCameraFontHeight},
         {959, 471, 16}},
        {"iris point", {s.m_ptIris.x, s.m_ptIris.y, s.m_nIrisPieceGap}, {756, 707, 35}},
        {"iris piece", V(s.m_IrisPiece), {791, 707, 1, 846, 118, 16}},
        {"preset piece", V(s.m_PresetPiece), {552, 704, 943, 697, 83, 51}},
        {"aux caption cell", V(s.m_ptAuxBlankCell), {610, 847}},
        {"Presset", V(s.m_PresetMode), {530, 717, 327, 850, 94, 26}},
        {"preset 1", Place(s.m_aPresetButton[0]), {632, 704, 23, 25}},
        {"preset 5", Place(s.m_aPresetButton[4]), {632 + 23 * 4, 704, 23, 25}},
        {"preset 6", Place(s.m_aPresetButton[5]), {632, 731, 23, 25}},
        {"preset 10", Place(s.m_aPresetButton[9]), {632 + 23 * 4, 731, 23, 25}},
        {"Patten Preset", V(s.m_PatternPreset), {430, 704, 1, 984, 92, 22}},
        {"pattern combo", V(s.m_rcPatternCombo), {430, 731, 92, 22}},
        {"first date spinner", Place(s.m_aDateSpinner[SKIN_YEAR_UP]), {882, 255, 13, 13}},
        {"year and month spinners",
         {s.m_aDateSpinner[SKIN_YEAR_DOWN].x, s.m_aDateSpinner[SKIN_YEAR_DOWN].y,
          s.m_aDateSpinner[SKIN_MONTH_UP].x, s.m_aDateSpinner[SKIN_MONTH_UP].y,
          s.m_aDateSpinner[SKIN_MONTH_DOWN].x, s.m_aDateSpinner[SKIN_MONTH_DOWN].y},
         {895, 255, 882, 276, 895, 276}},
        {"hour and minute spinners",
         {s.m_aDateSpinner[SKIN_HOUR_UP].x, s.m_aDateSpinner[SKIN_HOUR_UP].y,
          s.m_aDateSpinner[SKIN_HOUR_DOWN].x, s.m_aDateSpinner[SKIN_MINUTE_UP].y,
          s.m_aDateSpinner[SKIN_MINUTE_DOWN].x, s.m_aDateSpinner[SKIN_MINUTE_DOWN].y},
         {882, 458, 895, 479, 895, 479}},
        {"BackUp", Place(s.m_BackUp), {330, 643, 109, 55}},
        {"search panel piece", V(s.m_SearchPanel), {748, 15, 218, 1, 216, 206}},
        {"status panel",
         {s.m_ptStatusPanel.x, s.m_ptStatusPanel.y, s.m_ptStatusPanelSource.x, s.m_ptStatusPanelSource.y,
          s.m_nStatusPanelClosedHeight, s.m_nSlideDistance, s.m_nSlideStep},
         {748, 221, 1, 1, 45, 302, 152}},
        {"tool piece", V(s.m_SearchTools), {447, 584, 50, 373, 132, 129}},
        {"search camera strip", V(s.m_aSearchStrip[SKIN_STRIP_STANDARD]), {58, 702, 435, 798, 371, 40}},
        {"model 1008 strip", V(s.m_aSearchStrip[SKIN_STRIP_MODEL_1008]), {58, 702, 1, 805, 186, 40}},
        {"model 1004 strip",
         V(s.m_aSearchStrip[SKIN_STRIP_MODEL_1004]),
         {58 + 117, 702 - 25, 188, 805, 94, 40}},
        {"play panel piece", V(s.m_SearchPlayPiece), {596, 645, 1, 683, 312, 96}},
        {"speed piece", V(s.m_SpeedPiece), {341, 588, 218, 290, 79, 38}},
        {"delay piece", V(s.m_DelayPiece), {604, 588, 298, 290, 79, 38}},
        {"calendar",
         {s.m_ptCalendar.x, s.m_ptCalendar.y, s.m_szCalendarCell.cx, s.m_szCalendarCell.cy},
         {784, 311, 19, 16}},
        {"calendar cells",
         {s.m_ptCalendarSundayCell.x, s.m_ptCalendarSundayCell.y, s.m_ptCalendarDayCell.x,
          s.m_ptCalendarDayCell.y},
         {337, 683, 337, 700}},
        {"SBarD", Place(s.m_SlideOpen), {839, 230, 28, 28}},
        {"SBarU", Place(s.m_SlideClose), {839, 532, 28, 28}},
        {"year box", V(s.m_rcYear), {844, 252, 884, 268}},
        {"speed box", V(s.m_rcSpeedStep), {373, 608, 393, 624}},
        {"delay box", V(s.m_rcDelayStep), {636, 608, 656, 624}},
        {"site information box", V(s.m_SiteInfo), {6, 707, 807, 798, 223, 48}},
        {"site box in search", V(s.m_ptSiteInfoSearch), {90, 17}},
        {"site lines",
         {s.m_ptSiteLine1.x, s.m_ptSiteLine1.y, s.m_ptSiteLine2.x, s.m_ptSiteLine2.y},
         {20, 10, 20, 27}},
        {"site lines in search",
         {s.m_ptSiteLine1Search.x, s.m_ptSiteLine1Search.y, s.m_ptSiteLine2Search.x, s.m_ptSiteLine2Search.y},
         {110, 27, 110, 44}},
        {"receive label",
         {s.m_ptReceiveLabel.x, s.m_ptReceiveLabel.y, s.m_nReceiveFontHeight},
         {918, 621, 12}},
        {"marker strips",
         {s.m_ptSharpSlider.x, s.m_ptSharpSlider.y, s.m_ptSizeSlider.x, s.m_ptSizeSlider.y, s.m_nSliderWidth},
         {676, 665, 676, 708, 198}},
        {"markers",
         {s.m_szSliderKnob.cx, s.m_szSliderKnob.cy, s.m_ptSharpKnobCell.x, s.m_ptSharpKnobCell.y,
          s.m_ptSizeKnobCell.x, s.m_ptSizeKnobCell.y},
         {14, 14, 316, 329, 331, 329}},
        {"size marker at rest", V(s.m_ptSizeKnob), {676, 708}},
        {"progress box", V(s.m_rcProgress), {910, 636, 1000, 652}},
        {"log list", V(s.m_rcLogList), {908, 460, 114, 133}},
        {"log list search and OEM 202",
         {s.m_ptLogListSearch.x, s.m_ptLogListSearch.y, s.m_nLogListYOem202},
         {910, 460, 488}},
        {"Show Tree",
         {s.m_ShowTree.x, s.m_ShowTree.y, s.m_ShowTree.bx, s.m_ShowTree.by},
         {928, 418, 746, 976}},
        {"SHOWLOG", V(s.m_ShowLog), {928, 453, 2, 1049, 94, 33}},
        {"SHOWLOG from CD", V(s.m_rcShowLogCd), {842, 693, 88, 69}},
        {"ABOUT", V(s.m_About), {145, 6, 746, 884, 43, 16}},
        {"HELP", V(s.m_Help), {205, 6, 746, 1011, 43, 16}},
        {"top tools x",
         {s.m_aTopTool[0].x, s.m_aTopTool[1].x, s.m_aTopTool[2].x, s.m_aTopTool[3].x, s.m_aTopTool[4].x},
         {287, 324, 355, 388, 425}},
        {"Emergency", V(s.m_aTopTool[0]), {287, 3, 878, 1011, 22, 19}},
        {"Central Work", V(s.m_aTopTool[4]), {425, 3, 878, 1011 + 80, 22, 19}},
        {"caption close", V(s.m_CaptionClose), {877, 3, 1043, 787, 18, 18}},
        {"caption minimise", V(s.m_CaptionMinimize), {856, 3, 1043, 749, 18, 18}},
        {"caption P2P", V(s.m_CaptionP2P), {800, 3, 1043, 806, 18, 18}},
    };
    // EXPECT carries on after a mismatch, so one run reports each wrong row instead of stopping at
    // the first.
    for (const auto& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.what;
}

TEST(SkinInfo, RepeatedButtonsFollowTheirPitch) {
    const CSkinInfoDefault s;
    for (int n = 0; n < kSkinCameras; ++n) {
        SCOPED_TRACE("button " + std::to_string(n + 1));
        // Camera, sensor and output buttons share their x and cell and differ only in y: 692, 717
        // and 742, which are 25 apart. The parentheses round Values{...} keep its commas from
        // splitting the macro's arguments.
        EXPECT_EQ(V(s.m_aCameraButton[n]), (Values{482 + 23 * n, 692, 1012, 274 + 26 * n, 23, 25}));
        EXPECT_EQ(V(s.m_aSensorButton[n]), (Values{482 + 23 * n, 717, 1012, 274 + 26 * n, 23, 25}));
        EXPECT_EQ(V(s.m_aOutputButton[n]), (Values{482 + 23 * n, 742, 1012, 274 + 26 * n, 23, 25}));
        // Search buttons keep the step of 23 across, but their cells are 19 apart instead of 26:
        // button 3 stands at x 107 and has its cell at y 312.
        EXPECT_EQ(V(s.m_aSearchCameraButton[n]), (Values{61 + 23 * n, 720, 957, 274 + 19 * n, 18, 18}));
    }
    // Presets stand in two rows of five yet use the camera cells in one unbroken run. Preset 6
    // starts the second row but shares the cell of camera 6, at y 274 + 26 * 5 = 404. The lookup
    // needs kSkinPresets to be no larger than kSkinCameras.
    for (int k = 0; k < kSkinPresets; ++k)
        EXPECT_EQ(Cell(s.m_aPresetButton[k]), Cell(s.m_aCameraButton[k])) << "preset " << k + 1;
    // Only the cells are regular here, 20 apart; the x positions are uneven, so the table above
    // lists them one by one. Values{878, ...} needs its braces, since round brackets would ask for
    // 878 copies of the second number.
    for (int k = 0; k < SKIN_TOP_TOOLS; ++k)
        EXPECT_EQ(Cell(s.m_aTopTool[k]), (Values{878, 1011 + 20 * k})) << "top tool " << k + 1;
    EXPECT_EQ(s.m_Search.y - s.m_CurrentScreen.y, 36);
}

// Nothing here initialises the members, so the zeros must come from the skin's own construction.
// The memcmp comparisons below rely on this too, because an entry left unset could differ from
// object to object.
TEST(SkinInfo, EntriesNoSkinSetsReadZero) {
    const CSkinInfoDefault s;
    EXPECT_EQ(s.m_nReserved1, 0);
    EXPECT_EQ(s.m_nReserved6, 0);
}

TEST(SkinInfo, EveryVariantSharesTheNumbersAndHasItsOwnTexts) {
    // The locale is fixed before the names are read, so the machine's own LC_ALL cannot sway the
    // comparison.
    testing_support::ScopedEnv all("LC_ALL", "en_US.UTF-8");
    SetStringTableFolder({});
    const struct {
        int code;
        const char* company;
        const char* title;
    } variants[] = {
        {0, "Pentrix Co., Ltd.", "Pentrix Dizude"},
        {201, "TORVEL", "TORVEL Dizude"},
        {202, "HALVOR", "YELTA Dizude"},
        {203, "ZEQ", "ZEQ Dizude"},
        {204, "SV", "SV Dizude"},
    };
    // Built under the same g_strLanguage as the variants in the loop. If the language changed in
    // between, the caption font could differ and the memcmp would fail even though the numbers
    // agree.
    const CSkinInfoDefault reference;
    for (const auto& v : variants) {
        const auto skin = CreateSkinInfo(v.code);
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(skin, nullptr) << v.code;
        // Comparing raw bytes covers members that have no row in the table, but also the bytes
        // behind the caption face's terminator, so a skin has to clear those when it is built.
        EXPECT_EQ(std::memcmp(&Record(*skin), &Record(reference), sizeof(tagSKIN_INFO)), 0) << v.code;
        EXPECT_EQ(skin->GetCompanyName(), v.company) << v.code;
        EXPECT_EQ(skin->GetProductTitle(), v.title) << v.code;
    }
    // The casts tell the classes apart, which equal records cannot do. The temporary that owns the
    // skin lives until the end of the full expression, so the pointer is still valid during the
    // check.
    EXPECT_NE(dynamic_cast<CSkinInfoOem202*>(CreateSkinInfo(202).get()), nullptr);
    EXPECT_NE(dynamic_cast<CSkinInfoOem204*>(CreateSkinInfo(204).get()), nullptr);
    // An unknown code gives null, not the default skin, so callers have to check. Most values
    // tried here border valid ones: -1 and 1 lie on either side of 0, and 200 and 205 enclose 201
    // to 204.
    for (int other : {-1, 1, 100, 200, 205, 1000})
        EXPECT_EQ(CreateSkinInfo(other), nullptr) << other;
}

// Near misses are tried as well as matches: lower case, a trailing blank and the empty name all
// fall back to Arial, so a lookup that ignored case or trimmed blanks would fail here.
TEST(SkinInfo, CaptionFontFollowsTheExactLanguageName) {
    const std::string arial("Arial");
    const std::string gothic("\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
    const std::string gulim("\xB1\xBC\xB8\xB2");
    const struct {
        const char* language;
        const std::string& face;
        LONG charSet;
    } cases[] = {
        {"Korean", gulim, 129}, {"korean", arial, 0},   {"Japanese", gothic, 0},
        {"japanese", arial, 0}, {"Francais", arial, 0}, {"English", arial, 0},
        {"Chinese", arial, 0},  {"", arial, 0},         {"Korean ", arial, 0},
    };
    for (const auto& c : cases) {
        // Must stand before the skin, since the font is chosen during construction. At the end of
        // each pass the skin is destroyed first and the language restored after it.
        ScopedLanguage language(c.language);
        const CSkinInfoOem203 skin;
        // This conversion stops at the first zero byte, so it proves the name but says nothing
        // about the bytes behind it; the loop below looks at those.
        EXPECT_EQ(std::string(skin.m_szCaptionFace), c.face) << '"' << c.language << '"';
        EXPECT_EQ(skin.m_nCaptionCharSet, c.charSet) << '"' << c.language << '"';
        // The face ends inside its field, and the field's tail is clear.
        const size_t length = c.face.size();
        for (size_t i = length; i < kSkinFaceSize; ++i)
            ASSERT_EQ(skin.m_szCaptionFace[i], '\0') << c.language << " byte " << i;
    }
    {
        // Each skin is built under its own language, and both stay alive for the comparison. The
        // second guard saves "Korean", so unwinding restores Korean first and then the language
        // from before the block.
        ScopedLanguage language("Korean");
        const CSkinInfoDefault korean;
        ScopedLanguage english("English");
        const CSkinInfoDefault other;
        tagSKIN_INFO a = korean, b = other;
        // Clears the whole field and not just its first byte, because memcmp would still see the
        // remains of both names.
        std::memset(a.m_szCaptionFace, 0, sizeof a.m_szCaptionFace);
        std::memset(b.m_szCaptionFace, 0, sizeof b.m_szCaptionFace);
        a.m_nCaptionCharSet = b.m_nCaptionCharSet = 0;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "the language changes only the caption font";
    }
}
