/*
 * Checks how a site's PtzSpec.dat, an image of one fixed-size record per camera, reaches the panel
 * state the window shows. CameraRecord and SpecFile build an image in which each camera's values
 * differ. The tests feed it to a table, either from disk with LoadCameraPtzSpec or directly with
 * SetSpec. ExpectCamera and ExpectDefaults then compare the state with the chosen record or with
 * the built-in defaults. The table has a single panel state, so a load for one camera replaces
 * what the last one showed. The remaining tests work on a panel state alone and check its caption,
 * speed and preset mode limits.
 */
#include "source/center/tools/ptz/PtzSpecTable.h"

#include "source/center/session/SiteSetupStore.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A record whose every field tells its camera and its own place apart.
tagPTZ_SPEC CameraRecord(int camera) {
    // Zeroing the record ends the captions copied below and lets whole records be compared byte by
    // byte.
    tagPTZ_SPEC r{};
    r.nKind = 9000 + camera;
    r.bPanTilt = camera % 2;
    r.nReserved8 = 800 + camera;
    r.bAux = 1;
    r.bAux4 = 1;
    // The on flag and the picture flag form a different pair for each button: C1 0/0, C2 1/1, C3
    // 0/1, C4 1/0. Two buttons swapped by the reading code would therefore show.
    r.bAux1 = 0;
    r.bAux2 = 1;
    r.bAux3 = 0;
    r.bIris = 1;
    r.bAux1Picture = 0;
    r.bAux2Picture = 1;
    r.bAux3Picture = 1;
    r.bAux4Picture = 0;
    const std::string tag = std::to_string(camera);
    // The counts leave out the terminator, which the zeroed field supplies: "AUX / SET " is 10
    // characters, plus one or two for the number. The longest, "AUX / SET 15", has 12 and stays
    // within the 15 a caption can show.
    std::memcpy(r.szAux4Caption, ("AUX / SET " + tag).c_str(), 10 + tag.size());
    std::memcpy(r.szAux1Caption, ("ONE" + tag).c_str(), 3 + tag.size());
    std::memcpy(r.szAux2Caption, ("TWO" + tag).c_str(), 3 + tag.size());
    std::memcpy(r.szAux3Caption, ("THREE" + tag).c_str(), 5 + tag.size());
    r.nAux4Kind = 1004;
    r.nAux1Kind = 1001;
    r.nAux2Kind = 1002;
    r.nAux3Kind = 1006;
    r.bZoom = 1;
    r.bFocus = 0;
    r.nReserved136 = 1360 + camera;
    r.bPresets = 1;
    r.nReserved144 = 1440 + camera;
    // One more than the camera's index, so that camera 0 also has a count other than 0.
    r.nPresetCount = camera + 1;
    return r;
}

// Joins the records in camera order, then pads or cuts the result to the wanted size. A size of
// three records keeps cameras 0 to 2, and a size inside a record cuts that record short.
std::string SpecFile(size_t size) {
    std::string bytes;
    for (int camera = 0; camera < kPtzCameras; ++camera) {
        const tagPTZ_SPEC r = CameraRecord(camera);
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    // The filler is not zero, so that bytes past the last record would be noticed if they were
    // taken for data.
    while (bytes.size() < size)
        bytes += '\x7F';
    bytes.resize(size);
    return bytes;
}

// Expects a state that no record has filled. The speeds are part of it, so a caller that moved a
// speed first also proves that it was reset.
void ExpectDefaults(CPtzPanelState& s, const char* why) {
    SCOPED_TRACE(why);
    EXPECT_EQ(s.IsLoaded(), 0);
    EXPECT_EQ(s.HasPanTilt(), 1);
    EXPECT_EQ(s.HasZoom(), 1);
    EXPECT_EQ(s.HasFocus(), 1);
    EXPECT_EQ(s.HasIris(), 0);
    EXPECT_EQ(s.HasAux(), 1);
    int32_t picture = 0;
    int32_t (CPtzPanelState::*aux[])(int32_t&) const = {&CPtzPanelState::GetAux1, &CPtzPanelState::GetAux2,
                                                        &CPtzPanelState::GetAux3, &CPtzPanelState::GetAux4};
    for (auto get : aux) {
        // Set back to 0 for each button, since a 1 left by the previous getter would hide one that
        // does not write its picture flag.
        picture = 0;
        EXPECT_EQ((s.*get)(picture), 1);
        EXPECT_EQ(picture, 1);
    }
    EXPECT_STREQ(s.GetAux1Caption(), "POWER");
    EXPECT_STREQ(s.GetAux2Caption(), "WIPER");
    EXPECT_STREQ(s.GetAux3Caption(), "LIGHT");
    EXPECT_STREQ(s.GetAux4Caption(), "AUTO");
    EXPECT_EQ(s.GetAux1Kind(), 1003);
    EXPECT_EQ(s.GetAux2Kind(), 1003);
    EXPECT_EQ(s.GetAux3Kind(), 1003);
    EXPECT_EQ(s.GetAux4Kind(), 1003);
    int32_t count = 0;
    EXPECT_EQ(s.HasPresets(count), 1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(s.GetPanTiltSpeed(), 2);
    EXPECT_EQ(s.GetZoomFocusSpeed(), 2);
    EXPECT_EQ(s.GetPresetMode(), 312);
}

// Expects the values CameraRecord gave this camera, so both must change together. The speeds are
// left out because a load does not touch them.
void ExpectCamera(CPtzPanelState& s, int camera) {
    SCOPED_TRACE("camera " + std::to_string(camera));
    const std::string tag = std::to_string(camera);
    EXPECT_EQ(s.IsLoaded(), 1);
    EXPECT_EQ(s.GetKind(), 9000 + camera);
    EXPECT_EQ(s.HasPanTilt(), camera % 2);
    EXPECT_EQ(s.GetReserved8(), 800 + camera);
    EXPECT_EQ(s.HasIris(), 1);
    EXPECT_EQ(s.HasZoom(), 1);
    EXPECT_EQ(s.HasFocus(), 0);
    EXPECT_EQ(s.GetReserved136(), 1360 + camera);
    // The getters return the on flag and write the picture flag through the argument; -1 is
    // neither of its values.
    int32_t picture = -1;
    EXPECT_EQ(s.GetAux1(picture), 0);
    EXPECT_EQ(picture, 0);
    EXPECT_EQ(s.GetAux2(picture), 1);
    EXPECT_EQ(picture, 1);
    EXPECT_EQ(s.GetAux3(picture), 0);
    EXPECT_EQ(picture, 1);
    EXPECT_EQ(s.GetAux4(picture), 1);
    EXPECT_EQ(picture, 0);
    // The right side is a std::string, so this compares the text and not the pointers.
    EXPECT_EQ(s.GetAux1Caption(), "ONE" + tag);
    EXPECT_EQ(s.GetAux2Caption(), "TWO" + tag);
    EXPECT_EQ(s.GetAux3Caption(), "THREE" + tag);
    EXPECT_EQ(s.GetAux4Caption(), "AUX / SET " + tag);
    EXPECT_EQ(s.GetAux1Kind(), 1001);
    EXPECT_EQ(s.GetAux2Kind(), 1002);
    EXPECT_EQ(s.GetAux3Kind(), 1006);
    EXPECT_EQ(s.GetAux4Kind(), 1004);
    int32_t count = 0;
    EXPECT_EQ(s.HasPresets(count), 1);
    EXPECT_EQ(count, camera + 1);
    EXPECT_EQ(s.GetPresetMode(), 0) << "a loaded record leaves the preset mode at 0";
}

} // namespace

TEST(PtzSpecTable, ANewTableHoldsOnePanelStateAtItsDefaults) {
    CPtzSpecTable table;
    CPtzPanelState* state = table.GetPanelState(0);
    ASSERT_NE(state, nullptr);
    // The number does not select a state, and one outside 0-15 still gets the shared one rather
    // than null.
    EXPECT_EQ(table.GetPanelState(15), state);
    EXPECT_EQ(table.GetPanelState(-7), state);
    EXPECT_EQ(table.GetPanelState(99), state);
    ExpectDefaults(*state, "new table");
}

TEST(PtzSpecTable, LoadingACameraFromTheSiteFile) {
    testing_support::TempStation station;
    const std::string folder = (station.Root() / "Site1").string() + "\\";
    const size_t record = sizeof(tagPTZ_SPEC);
    const struct {
        const char* name;
        bool present;
        size_t size;
        int camera;
        bool loadsRecord; // else the camera's record reads as zeros
    } cases[] = {
        {"whole file, camera 1", true, kPtzSpecFileSize, 0, true},
        {"whole file, camera 16", true, kPtzSpecFileSize, 15, true},
        {"longer file is cut, camera 16", true, kPtzSpecFileSize + 300, 15, true},
        {"short file, a camera it holds", true, record * 3, 2, true},
        {"short file, a camera past its end", true, record * 3, 9, false},
        {"empty file", true, 0, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station.WriteFile("Site1/PtzSpec.dat", SpecFile(c.size));
        CSiteSetupStore store;
        CPtzSpecTable table;
        // Moved off the default of 2, so that the check after the load can tell a kept speed from
        // a reset one.
        table.GetPanelState(0)->SetPanTiltSpeed(4);
        // Success means that the file could be opened; even an empty one answers true, and the
        // bytes it lacks read as zeros.
        EXPECT_TRUE(LoadCameraPtzSpec(store, folder, c.camera, table));
        CPtzPanelState& state = *table.GetPanelState(c.camera);
        EXPECT_EQ(state.GetPanTiltSpeed(), 4) << "loading keeps the speed steps";
        if (c.loadsRecord) {
            ExpectCamera(state, c.camera);
        } else {
            // A camera the file does not reach: every group hidden, which is how it is shown.
            EXPECT_EQ(state.IsLoaded(), 1);
            // The flags are joined with OR, so a single group left visible makes the result
            // non-zero.
            EXPECT_EQ(state.HasPanTilt() | state.HasZoom() | state.HasFocus() | state.HasIris() |
                          state.HasAux(),
                      0);
            // Starts at -1 to show that the count is written even when there are no presets.
            int32_t count = -1;
            EXPECT_EQ(state.HasPresets(count), 0);
            EXPECT_EQ(count, 0);
            EXPECT_STREQ(state.GetAux4Caption(), "");
        }
        const tagPTZ_SPEC* copy = table.GetSpecRecord(15);
        ASSERT_NE(copy, nullptr);
        // The last record is checked whichever camera was loaded. A file of three records leaves
        // it all zeros, while the one with 300 extra bytes still yields camera 15's record
        // unchanged.
        const tagPTZ_SPEC expected = c.size >= kPtzSpecFileSize ? CameraRecord(15) : tagPTZ_SPEC{};
        EXPECT_EQ(std::memcmp(copy, &expected, record), 0) << "the table copies the whole image";
    }
}

TEST(PtzSpecTable, ARecordCutInsideAFieldKeepsWhatItHolds) {
    testing_support::TempStation station;
    // Camera 2's record ends just after its C4 caption field.
    station.WriteFile("Site1/PtzSpec.dat",
                      SpecFile(sizeof(tagPTZ_SPEC) + offsetof(tagPTZ_SPEC, szAux1Caption)));
    CSiteSetupStore store;
    CPtzSpecTable table;
    // The folder is given without its trailing separator here and must still lead to the file.
    ASSERT_TRUE(LoadCameraPtzSpec(store, (station.Root() / "Site1").string(), 1, table));
    CPtzPanelState& state = *table.GetPanelState(1);
    EXPECT_EQ(state.HasPanTilt(), 1);
    EXPECT_EQ(state.HasIris(), 1);
    EXPECT_STREQ(state.GetAux4Caption(), "AUX / SET 1");
    // From here on the record was past the end of the file and reads as zeros, so the caption is
    // empty and zoom is off.
    EXPECT_STREQ(state.GetAux1Caption(), "");
    EXPECT_EQ(state.GetAux1Kind(), kPtzDefaultButtonKind) << "a zero kind is taken as the latching kind";
    EXPECT_EQ(state.HasZoom(), 0);
}

TEST(PtzSpecTable, OnlyAFileThatCannotBeOpenedResetsTheTable) {
    testing_support::TempStation station;
    station.WriteFile("Site1/PtzSpec.dat", SpecFile(kPtzSpecFileSize));
    CSiteSetupStore store;
    CPtzSpecTable table;
    ASSERT_TRUE(LoadCameraPtzSpec(store, (station.Root() / "Site1").string(), 3, table));
    ExpectCamera(*table.GetPanelState(3), 3);

    // A failed load resets the speeds too, unlike a successful one: the 0 set here must be back at
    // 2 afterwards.
    table.GetPanelState(3)->SetZoomFocusSpeed(0);
    EXPECT_FALSE(LoadCameraPtzSpec(store, (station.Root() / "Site2").string(), 3, table));
    ExpectDefaults(*table.GetPanelState(3), "missing file");

    // The file found whatever the case of its name, as the site folder may spell it.
    std::filesystem::rename(station.Root() / "Site1" / "PtzSpec.dat",
                            station.Root() / "Site1" / "PTZSPEC.DAT");
    // Loading again after the failure must replace the defaults with the record.
    EXPECT_TRUE(LoadCameraPtzSpec(store, (station.Root() / "Site1").string(), 5, table));
    ExpectCamera(*table.GetPanelState(5), 5);
}

TEST(PtzSpecTable, ACameraOutsideTheTableGivesTheDefaults) {
    uint8_t image[kPtzSpecFileSize];
    const std::string bytes = SpecFile(kPtzSpecFileSize);
    std::memcpy(image, bytes.data(), sizeof image);
    CPtzSpecTable table;
    table.SetSpec(7, image);
    ExpectCamera(*table.GetPanelState(7), 7);
    for (int camera : {-1, 16, 1000}) {
        // Camera 7 is loaded again before each bad number; otherwise the defaults left by the
        // previous round would satisfy the check without a reset.
        table.SetSpec(7, image);
        table.SetSpec(camera, image);
        ExpectDefaults(*table.GetPanelState(camera), "camera outside 0-15");
        // Unlike GetPanelState, which answers for a number outside the table, this returns null,
        // so callers have to test it.
        EXPECT_EQ(table.GetSpecRecord(camera), nullptr);
    }
}

TEST(PtzPanelState, CaptionsFillingTheirFieldStayWithinIt) {
    tagPTZ_SPEC record = CameraRecord(0);
    // Fills the whole field and leaves no terminator, so a reader that looks for one would run on
    // into the next field.
    std::memset(record.szAux4Caption, 'A', sizeof record.szAux4Caption);
    std::memset(record.szAux1Caption, 'B', sizeof record.szAux1Caption);
    std::memset(record.szAux2Caption, 'C', sizeof record.szAux2Caption);
    std::memset(record.szAux3Caption, 'D', sizeof record.szAux3Caption);
    record.nAux4Kind = 0x45454545; // the bytes after C3's caption are not taken into it
    CPtzPanelState state;
    state.LoadSpec(record, 0);
    // The last byte of the field is given up for the terminator, which leaves 15 characters.
    EXPECT_EQ(std::string(state.GetAux4Caption()), std::string(15, 'A'));
    EXPECT_EQ(std::string(state.GetAux1Caption()), std::string(15, 'B'));
    EXPECT_EQ(std::string(state.GetAux2Caption()), std::string(15, 'C'));
    EXPECT_EQ(std::string(state.GetAux3Caption()), std::string(15, 'D'));
}

TEST(PtzPanelState, SpeedStepsStayWithinZeroToFour) {
    CPtzPanelState state;
    const struct {
        int32_t (CPtzPanelState::*step)();
        int32_t (CPtzPanelState::*get)() const;
        int times;
        int32_t expected;
    } cases[] = {
        {&CPtzPanelState::PanTiltSpeedUp, &CPtzPanelState::GetPanTiltSpeed, 1, 3},
        {&CPtzPanelState::PanTiltSpeedUp, &CPtzPanelState::GetPanTiltSpeed, 5, 4},
        {&CPtzPanelState::PanTiltSpeedDown, &CPtzPanelState::GetPanTiltSpeed, 3, 1},
        {&CPtzPanelState::PanTiltSpeedDown, &CPtzPanelState::GetPanTiltSpeed, 6, 0},
        {&CPtzPanelState::ZoomFocusSpeedDown, &CPtzPanelState::GetZoomFocusSpeed, 2, 0},
        {&CPtzPanelState::ZoomFocusSpeedDown, &CPtzPanelState::GetZoomFocusSpeed, 1, 0},
        {&CPtzPanelState::ZoomFocusSpeedUp, &CPtzPanelState::GetZoomFocusSpeed, 9, 4},
    };
    // The rows share one state and build on each other. Pan/tilt goes from 2 to 3, stops at 4,
    // falls by three to 1 and stops at 0; zoom/focus falls from 2 to 0, stays there and rises to
    // 4. Reordering the rows changes the expected values.
    for (const auto& c : cases) {
        int32_t last = -1;
        for (int i = 0; i < c.times; ++i)
            last = (state.*c.step)();
        EXPECT_EQ(last, c.expected);
        EXPECT_EQ((state.*c.get)(), c.expected);
    }
    // The setters clamp as the steps do and return the value stored, not the one given.
    EXPECT_EQ(state.SetPanTiltSpeed(-3), 0);
    EXPECT_EQ(state.SetPanTiltSpeed(9), 4);
    EXPECT_EQ(state.SetZoomFocusSpeed(1), 1);
    // The lowest int32_t must clamp to 0 as well; negating it or subtracting from it would
    // overflow.
    EXPECT_EQ(state.SetZoomFocusSpeed(INT32_MIN), 0);
    EXPECT_EQ(state.GetZoomFocusSpeed(), 0);
}

TEST(PtzPanelState, PresetModeKeepsOnlyItsThreeValues) {
    CPtzPanelState state;
    const struct {
        int32_t given;
        int32_t stored;
    } cases[] = {{313, 313}, {314, 314}, {312, 312}, {315, 312}, {0, 312}, {-314, 312}};
    // Neither 315, just past the range, nor -314, a valid number with the wrong sign, is accepted.
    // The setter turns 0 into 312, although a loaded record leaves the mode at 0.
    for (const auto& c : cases) {
        state.SetPresetMode(c.given);
        EXPECT_EQ(state.GetPresetMode(), c.stored) << c.given;
    }
}
