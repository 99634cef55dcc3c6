/*
 * These tests pin down the rules behind the setup pages: hardware counts, modem lists, screen
 * division masks, restart and header bytes, site information fields, and the plan for opening the
 * setup sheet. The rules are called directly on plain records and values, without files or
 * windows. Most tests walk a table of cases, and records are often filled with a marker byte
 * first, so that a field left alone can be told from one that was written. Camera, sensor and
 * output masks use bit 0 for number 1.
 */
#include "source/center/setup/DivisionRules.h"
#include "source/center/setup/HardwareRules.h"
#include "source/center/setup/ModemRules.h"
#include "source/center/setup/SetupCommandRules.h"
#include "source/center/setup/SiteInfoRules.h"
#include "source/center/setup/SystemRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The expected counts stand in the order cameras, sensors, outputs. The lite flag matters for some
// models only: 1004 gains outputs with it, from 4 to 8, while 1006 without it has no cameras or
// sensors at all. With cc set to 1, both models tried here get 16 sensors.
TEST(HardwareRules, CountsByModel) {
    const struct {
        int32_t model;
        bool lite;
        int32_t cc;
        HardwareCounts counts;
    } cases[] = {
        {1004, false, 0, {4, 4, 4}},  {1004, true, 0, {4, 4, 8}},    {4000, false, 0, {4, 4, 4}},
        {1008, false, 0, {8, 8, 8}},  {1008, true, 0, {8, 8, 8}},    {1006, true, 0, {6, 6, 6}},
        {1006, false, 0, {0, 0, 8}},  {1010, true, 0, {10, 8, 8}},   {1010, false, 0, {0, 0, 8}},
        {1016, false, 0, {16, 8, 8}}, {2000, false, 1, {16, 16, 8}}, {1004, false, 1, {4, 16, 4}},
    };
    for (const auto& c : cases) {
        const HardwareCounts got = HardwareCountsFor(c.model, c.lite, c.cc);
        EXPECT_EQ(got.cameras, c.counts.cameras) << c.model << " lite " << c.lite;
        EXPECT_EQ(got.sensors, c.counts.sensors) << c.model << " lite " << c.lite;
        EXPECT_EQ(got.outputs, c.counts.outputs) << c.model << " lite " << c.lite;
    }
    // This count does not always follow the camera count: 1010 without lite has 0 cameras above
    // but 16 checks here.
    EXPECT_EQ(MonitorChecksFor(1004, false), 4);
    EXPECT_EQ(MonitorChecksFor(1010, true), 10);
    EXPECT_EQ(MonitorChecksFor(1010, false), 16);
}

TEST(HardwareRules, ClearBeyondCountsTouchesOnlyWhatTheSiteLacks) {
    tagHW_SETUP hw;
    tagAC_SETUP ac;
    std::memset(&hw, 0x11, sizeof hw);
    std::memset(&ac, 0x22, sizeof ac);
    // With counts of four, index 3 is the last entry kept and index 4 the first one cleared.
    ClearBeyondCounts(hw, ac, {4, 4, 4});
    EXPECT_EQ(hw.abCamera[3], 0x11);
    EXPECT_EQ(hw.abCamera[4], 0);
    EXPECT_EQ(hw.abSensorUse[3], 0x11);
    EXPECT_EQ(hw.abSensorUse[4], 0);
    EXPECT_EQ(hw.abSensorByte[15], 0);
    EXPECT_EQ(hw.awSensorWord[4], 0);
    // Each word is two filled bytes, hence 0x1111 for one that was left alone.
    EXPECT_EQ(hw.awSensorWord[3], 0x1111);
    EXPECT_EQ(hw.szEmergencySensors[0], 0x11); // not a sensor field
    EXPECT_EQ(ac.abUse[4], 0);
    // An output the site lacks gets a work time of 5, not 0, although its use flag is cleared to
    // 0.
    EXPECT_EQ(ac.anWorkTime[4], 5);
    EXPECT_EQ(ac.anWorkTime[7], 5);
    EXPECT_EQ(ac.abUse[8], 0x22); // outputs 9..16 are never cleared
    // Names survive the clearing, even for outputs beyond the count.
    EXPECT_EQ(ac.aszName[4][0], 0x22);
}

TEST(HardwareRules, HeldValues) {
    // Work times are held within 0 to 255, the range of one byte.
    EXPECT_EQ(HoldWorkTime(300), 255);
    EXPECT_EQ(HoldWorkTime(44), 44);
    EXPECT_EQ(HoldWorkTime(-3), 0);
    EXPECT_EQ(MinuteListEntry(0), 0);
    EXPECT_EQ(MinuteListEntry(5), 1);
    // The list runs in steps of five minutes and rounds down: 7 / 5 gives entry 1, and 55 / 5
    // gives entry 11.
    EXPECT_EQ(MinuteListEntry(7), 1);
    EXPECT_EQ(MinuteListEntry(55), 11);
    // Hour 24 is the end of the day, so no minutes can follow it.
    EXPECT_TRUE(OffHourForcesMinute(24));
    EXPECT_FALSE(OffHourForcesMinute(23));
    // The first argument sets bit 0 and the second sets bit 4, so a camera can have the second
    // without the first.
    EXPECT_EQ(CameraByte(true, true), 0x11);
    EXPECT_EQ(CameraByte(false, true), 0x10);
}

// The long list puts codes 6 and 7 in front, so codes 0 to 5 move down two places: code 0 sits at
// position 2 and code 5 at position 7. The short list uses the code itself as the position.
TEST(ModemRules, BandwidthCodeAndPositionForBothLists) {
    for (int code = 0; code <= 5; ++code) {
        EXPECT_EQ(BandwidthCodeToIndex(code, false), code);
        EXPECT_EQ(IndexToBandwidthCode(code, false), code);
        EXPECT_EQ(BandwidthCodeToIndex(code, true), code + 2);
        EXPECT_EQ(IndexToBandwidthCode(code + 2, true), code);
    }
    EXPECT_EQ(BandwidthCodeToIndex(6, true), 0);
    EXPECT_EQ(BandwidthCodeToIndex(7, true), 1);
    // A code outside the table selects the last position, 7, which stands for code 5. Position -1,
    // where nothing is selected, goes back to code 5 too, so both directions share one fallback.
    EXPECT_EQ(BandwidthCodeToIndex(-1, true), 7);
    EXPECT_EQ(BandwidthCodeToIndex(42, true), 7);
    EXPECT_EQ(IndexToBandwidthCode(-1, true), 5);
    EXPECT_EQ(IndexToBandwidthCode(0, true), 6);
    int count = 0;
    // The two extra entries are the slow ones, so the long list starts at 64 Kbps and the short
    // one at 256 Kbps.
    EXPECT_STREQ(BandwidthTexts(true, count)[0], "64 Kbps");
    EXPECT_EQ(count, 8);
    EXPECT_STREQ(BandwidthTexts(false, count)[0], "256 Kbps");
    EXPECT_EQ(count, 6);
}

// Sensor n becomes bit n - 1, so "1,3,16," gives 0x0001 + 0x0004 + 0x8000 = 0x8005. Numbers above
// the sensor count are dropped, which is why "1,12," with a count of 8 comes back as "1,".
TEST(ModemRules, SensorListParseAndFormat) {
    EXPECT_EQ(ParseSensorList("1,12,", 8), 0x0001);
    EXPECT_EQ(FormatSensorList(ParseSensorList("1,12,", 8), 8), "1,");
    EXPECT_EQ(ParseSensorList("1,3,16,", 16), 0x8005);
    EXPECT_EQ(FormatSensorList(0x8005, 16), "1,3,16,");
    const std::string all = FormatSensorList(0xFFFF, 16);
    // Nine one-digit numbers, seven two-digit numbers and sixteen commas make 9 + 14 + 16 = 39
    // characters.
    EXPECT_EQ(all.size(), 39u);
    EXPECT_EQ(ParseSensorList(all, 16), 0xFFFF);
    EXPECT_EQ(ParseSensorList("", 16), 0);
    EXPECT_EQ(ParseSensorList("12", 16), 0x0800); // a list without its last comma
    // Entries that are not numbers and empty entries are skipped without ending the parse.
    EXPECT_EQ(ParseSensorList("x,2,,", 8), 0x0002);
}

TEST(ModemRules, SensorCountPortKeypadAndAttention) {
    EXPECT_EQ(ModemSensorCount(1016, 1, false), 16);
    EXPECT_EQ(ModemSensorCount(1010, 1, false), 8);
    // Model 1006 has 6 sensors only when the last argument is true, and otherwise 8.
    EXPECT_EQ(ModemSensorCount(1006, 0, true), 6);
    EXPECT_EQ(ModemSensorCount(1006, 0, false), 8);
    // Zero, a negative value and values from 10000 up all fall back to port 5124. The arguments
    // are 64 bits wide, so 0xFFFFFFFF arrives as a large positive number and not as -1.
    for (int64_t port : {0LL, 10000LL, -5LL, 0xFFFFFFFFLL})
        EXPECT_EQ(CentralPortOf(port), 5124u) << port;
    EXPECT_EQ(CentralPortOf(9999), 9999u);
    std::string text;
    for (char key : {'0', '1', '2', '3', ','})
        text = ApplyKeypadKey(text, key);
    // The comma key types a dash. Below, '<' removes the last character and 'D' empties the text.
    EXPECT_EQ(text, "0123-");
    EXPECT_EQ(ApplyKeypadKey(text, '<'), "0123");
    EXPECT_EQ(ApplyKeypadKey(text, 'D'), "");
    const char field[8] = {'A', 'T', 'Z', '\r', 'x', 'y', 'z', 'w'}; // no NUL at all
    // The text ends at the carriage return. As the field holds no NUL, the size passed in is the
    // only other thing that can end the scan.
    EXPECT_EQ(AttentionOf(field, sizeof field), "ATZ");
    EXPECT_EQ(LineTypeFlag(0), 1u);
    EXPECT_EQ(LineTypeFlag(3), 0u);
    EXPECT_EQ(LineTypeFlag(4), 1u);
}

tagDC_SETUP Record(std::initializer_list<uint16_t> masks, uint8_t l6, uint8_t l10a, uint8_t l10b,
                   uint8_t l13) {
    // The record starts zeroed, so fields and masks the caller does not give are 0.
    tagDC_SETUP r{};
    int i = 0;
    for (uint16_t m : masks)
        r.awMask[i++] = m;
    r.bLarge6 = l6;
    r.bLarge10a = l10a;
    r.bLarge10b = l10b;
    r.bLarge13 = l13;
    return r;
}

// A large cell holds a camera number counted from 1 and must name a camera in its mask; otherwise
// it takes the first one there. With mask 0x000C, cameras 3 and 4, the pair 200 and 0 becomes 3
// and 4. Two equal large cells part only if the mask has another camera: 0x0014 turns 3, 3 into 3,
// 5, but 0x0004 leaves 3, 3. Empty masks give 1, and 2 for the second of the pair.
TEST(DivisionRules, NormaliseRecord) {
    const struct {
        const char* name;
        tagDC_SETUP in;
        uint8_t l6, l10a, l10b, l13;
    } cases[] = {
        {"all zero", Record({0, 0, 0, 0, 0, 0}, 0, 0, 0, 0), 1, 1, 2, 1},
        {"out of range", Record({0, 0x0004, 0, 0x000C, 0x0010, 0}, 17, 200, 0, 99), 3, 3, 4, 5},
        {"kept in mask", Record({0, 0x0006, 0, 0x0006, 0x0006, 0}, 3, 2, 3, 2), 3, 2, 3, 2},
        {"equal large cells part", Record({0, 0, 0, 0x0014, 0, 0}, 1, 3, 3, 1), 1, 3, 5, 1},
        {"equal with no other stays", Record({0, 0, 0, 0x0004, 0, 0}, 1, 3, 3, 1), 1, 3, 3, 1},
        {"second cell of an empty mask", Record({0, 0, 0, 0, 0, 0}, 1, 5, 7, 1), 1, 1, 2, 1},
    };
    for (const auto& c : cases) {
        tagDC_SETUP r = c.in;
        NormaliseRecord(r);
        EXPECT_EQ(r.bLarge6, c.l6) << c.name;
        EXPECT_EQ(r.bLarge10a, c.l10a) << c.name;
        EXPECT_EQ(r.bLarge10b, c.l10b) << c.name;
        EXPECT_EQ(r.bLarge13, c.l13) << c.name;
        // Only the large cells may be repaired; the masks must come out as they went in.
        EXPECT_EQ(std::memcmp(r.awMask, c.in.awMask, sizeof r.awMask), 0) << c.name;
    }
}

// Mask bits take the cells from the lowest up. 0x00FF with 4 cells latches 0x000F, and the
// division is then full, so only latched cameras stay enabled. Bits the user has no right to still
// use up cells: 0x000E with 0xFFF9 allowed latches just 0x0008, and 0x0036 with 0xFFC9 fills all
// four cells and latches none. Otherwise every camera that is in use and allowed is enabled.
// Sixteen cells never count as full.
TEST(DivisionRules, LatchCameras) {
    uint8_t bytes[16] = {};
    for (int c = 0; c < 8; ++c)
        bytes[c] = 1;
    bytes[8] = 0x10; // pan/tilt bit only: in use for latching, but not shown
    const struct {
        const char* name;
        uint16_t mask;
        int cells;
        uint16_t allowed;
        uint16_t latched, shown, enabled;
    } cases[] = {
        {"four of four: full", 0x0017, 4, 0xFFFF, 0x0017, 0x00FF, 0x0017},
        {"more bits than cells", 0x00FF, 4, 0xFFFF, 0x000F, 0x00FF, 0x000F},
        {"not full", 0x0003, 4, 0xFFFF, 0x0003, 0x00FF, 0x01FF},
        {"not allowed: never latched, not enabled", 0x0003, 4, 0xFFFD, 0x0001, 0x00FF, 0x01FD},
        {"not allowed bits take their cells", 0x000E, 4, 0xFFF9, 0x0008, 0x00FF, 0x01F9},
        {"not allowed fill the division", 0x0036, 4, 0xFFC9, 0x0000, 0x00FF, 0x0000},
        {"not in use never latched", 0x0700, 9, 0xFFFF, 0x0100, 0x00FF, 0x01FF},
        {"sixteen is never full", 0xFFFF, 16, 0xFFFF, 0x01FF, 0x00FF, 0x01FF},
    };
    for (const auto& c : cases) {
        const CameraLatchState s = LatchCameras(c.mask, c.cells, bytes, c.allowed);
        EXPECT_EQ(s.latched, c.latched) << c.name;
        EXPECT_EQ(s.shown, c.shown) << c.name;
        EXPECT_EQ(s.enabled, c.enabled) << c.name;
    }
}

TEST(DivisionRules, MaskCarriesHiddenCamerasAndCountsOffset18) {
    // Camera 2 is not the user's: its bit goes back as the site sent it.
    EXPECT_EQ(MaskFromLatched(0x0005, 0x0003, 0xFFFD), 0x0007);
    // Camera 1 is allowed and no longer latched, so its old bit is dropped and not carried back.
    EXPECT_EQ(MaskFromLatched(0x0004, 0x0001, 0xFFFD), 0x0004);
    tagDC_SETUP r{};
    r.wExtraMask = 0x0021;
    EXPECT_EQ(CountExtraCameras(r), 2);
    r.wExtraMask = 0xFFFF;
    EXPECT_EQ(CountExtraCameras(r), 16);
}

TEST(DivisionRules, DefaultTakesTheFirstCamerasInUse) {
    uint8_t bytes[16] = {};
    bytes[1] = bytes[2] = bytes[4] = bytes[6] = bytes[9] = 1;
    tagDC_SETUP r{};
    ApplyDefault(r, 4, bytes, 0xFFFF);
    // Indexes 1, 2, 4 and 6 give 0x02 + 0x04 + 0x10 + 0x40 = 0x56. Index 9 is also in use, but the
    // four cells are already taken.
    EXPECT_EQ(r.awMask[0], 0x0056);
    EXPECT_EQ(r.bLarge6, 2);
    EXPECT_EQ(r.bLarge10a, 2);
    // The second large cell of the pair takes the second camera in use, so the pair starts out
    // different.
    EXPECT_EQ(r.bLarge10b, 3);
    uint8_t none[16] = {};
    ApplyDefault(r, 6, none, 0xFFFF);
    EXPECT_EQ(r.awMask[1], 0);
    EXPECT_EQ(r.bLarge6, 1);
    // With no camera in use both cells of the pair become 1, whereas NormaliseRecord gives 1 and 2
    // for an empty mask.
    EXPECT_EQ(r.bLarge10b, 1);
}

TEST(SystemRules, RestartScheduleBytes) {
    tagSYSTEM_SETUP body;
    // The fill stands for bytes fetched from the site, so a value of 0x77 afterwards means the
    // call left that field alone.
    std::memset(&body, 0x77, sizeof body);
    RestartControls weekly;
    weekly.newer = true;
    weekly.enabled = true;
    weekly.mode = 1;
    weekly.interval = 3;
    weekly.hour = 4;
    weekly.minute = 25;
    weekly.weekDays[0] = weekly.weekDays[6] = true;
    ApplyRestart(body, weekly);
    EXPECT_EQ(body.dwMode, 1u);
    // Weekly mode writes day 1 although the controls set no day, and it writes all the week day
    // bytes, including the zeros.
    EXPECT_EQ(body.dwDay, 1u);
    EXPECT_EQ(body.dwInterval, 3u);
    EXPECT_EQ(body.bRestartMinute, 25);
    EXPECT_EQ(body.abWeekDays[0], 1);
    EXPECT_EQ(body.abWeekDays[3], 0);

    std::memset(&body, 0x77, sizeof body);
    RestartControls daily = weekly;
    daily.mode = 0;
    ApplyRestart(body, daily);
    EXPECT_EQ(body.dwMode, 0u);
    EXPECT_EQ(body.dwDay, 0x77777777u); // daily leaves 40..50 as fetched
    EXPECT_EQ(body.abWeekDays[3], 0x77);

    RestartControls monthly = weekly;
    monthly.mode = 5; // a stored 5 shows as monthly and is written as 2
    monthly.day = 17;
    ApplyRestart(body, monthly);
    EXPECT_EQ(body.dwMode, 2u);
    EXPECT_EQ(body.dwDay, 17u);
    EXPECT_EQ(RestartModeOf(5), 2);

    std::memset(&body, 0x77, sizeof body);
    RestartControls old;
    old.hour = 9;
    // The older form offers whole tens only: 25 is entry 2, which is stored as minute 20.
    old.minute = TenMinuteEntry(25) * 10;
    ApplyRestart(body, old);
    EXPECT_EQ(body.bRestartMinute, 20);
    EXPECT_EQ(body.dwMode, 0x77777777u); // an old site's body beyond 32 bytes is not touched

    // A value of 5 is stored as 10, while the 40 below goes in as given. The value is written even
    // when the change flag is off.
    ApplyHddChange(body, true, 5);
    EXPECT_EQ(body.dwHddValue, 10u);
    EXPECT_EQ(body.bZero, 0);
    ApplyHddChange(body, false, 40);
    EXPECT_EQ(body.dwHddValue, 40u);
    EXPECT_EQ(body.bHddChange, 0);

    tagSYSTEM_SETUP_HEADER header;
    std::memset(&header, 0x55, sizeof header);
    // The earlier fill shows that the reserved bytes are cleared and not just left alone.
    MakeSystemHeader(header);
    EXPECT_STREQ(header.szText, "Varnell System Setup File Ver.2");
    EXPECT_EQ(header.dwTag, 8192u);
    EXPECT_EQ(header.abReserved[7], 0);

    const tagWATERMARK_SETUP loaded{0, 0, 0xABCD, 1};
    // The kept word passes from the loaded record into the new one, so saving the page does not
    // lose it.
    const tagWATERMARK_SETUP out = MakeWatermark(loaded, true, false);
    EXPECT_EQ(out.dwInUse, 1u);
    EXPECT_EQ(out.dwProofImage, 1u);
    EXPECT_EQ(out.dwKept, 0xABCDu);
    EXPECT_EQ(out.dwTextOverlay, 0u);
}

// The offsets check the record's layout as well as the text lengths. The name runs from 1183 to
// 1213, which is 31 characters, with its NUL at 1214. The 1000 characters of the note end at 1172,
// and the two bytes after them must be zero.
TEST(SiteInfoRules, FieldBoundsAreByteExact) {
    SiteInfoFields f;
    f.id = "ABCDEFGHIJ";                 // 10 typed, 7 kept
    f.serverName = std::string(40, 'S'); // 31 kept
    f.note = std::string(1000, 'n');
    f.location = "here";
    f.jpeg = true;
    const tagSYS_INFO r = BuildSysInfo(f);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(std::string(r.szId), "ABCDEFG");
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(bytes[1183], 'S');
    EXPECT_EQ(bytes[1213], 'S');
    EXPECT_EQ(bytes[1214], 0);
    EXPECT_EQ(bytes[1172], 'n');
    EXPECT_EQ(bytes[1173], 0);
    EXPECT_EQ(bytes[1174], 0);
    EXPECT_EQ(bytes[1180], 1);
    EXPECT_EQ(bytes[1181], 1);
    EXPECT_EQ(bytes[1179], 0);

    tagSYS_INFO hostile;
    std::memset(&hostile, 'x', sizeof hostile); // no NUL anywhere
    const SiteInfoFields read = ReadSysInfo(hostile);
    // Reading stops at the field's full size, 8 bytes here, although building keeps 7 to leave
    // room for the NUL.
    EXPECT_EQ(read.id.size(), 8u);
    EXPECT_EQ(read.note.size(), 1002u);
    EXPECT_EQ(read.serverName.size(), 32u);
    EXPECT_FALSE(read.cameraBar); // 'x' is not 1
}

// An unknown variant such as 777 gets the same messages as variant 0. Variant 202 has no refusal
// message, shown by an id of 0.
TEST(SiteInfoRules, MessagesByVariant) {
    const struct {
        int oem;
        uint32_t setTime, refusal;
    } cases[] = {{0, 64795, 27238},   {201, 65408, 65402}, {202, 65407, 0},
                 {203, 64808, 27239}, {204, 65409, 65403}, {777, 64795, 27238}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetTimeFailureStringId(c.oem), c.setTime) << c.oem;
        EXPECT_EQ(EmergencyRefusalStringId(c.oem), c.refusal) << c.oem;
    }
}

// A connection always leads to the remote sheet. Without one the local sheet opens, except on the
// LAN with a command line, where no sheet opens and no step is taken. The multi-site view is
// stopped only on the LAN with neither a connection nor a command line.
TEST(SetupCommandRules, PlanAndMasks) {
    const struct {
        bool lan, connected, commandLine;
        SetupSheetChoice sheet;
        bool stop, enableOutputs, releaseCameras, releaseOutputs, show, reset;
    } cases[] = {
        {true, true, false, SetupSheetChoice::Remote, false, true, false, false, false, true},
        {true, true, true, SetupSheetChoice::Remote, false, true, false, false, false, true},
        {true, false, true, SetupSheetChoice::None, false, false, false, false, false, false},
        {true, false, false, SetupSheetChoice::Local, true, false, true, true, true, true},
        {false, true, false, SetupSheetChoice::Remote, false, true, true, false, true, true},
        {false, false, false, SetupSheetChoice::Local, false, false, true, true, true, true},
        {false, false, true, SetupSheetChoice::Local, false, false, true, true, true, true},
    };
    for (const auto& c : cases) {
        const SetupCommandPlan p = PlanSetupCommand(c.lan, c.connected, c.commandLine);
        // The trace prints the three inputs as digits, such as 101, so that a failure shows which
        // row it came from.
        SCOPED_TRACE(testing::Message() << c.lan << c.connected << c.commandLine);
        EXPECT_EQ(p.sheet, c.sheet);
        EXPECT_EQ(p.stopMultiSite, c.stop);
        EXPECT_EQ(p.enableOutputs, c.enableOutputs);
        EXPECT_EQ(p.releaseCameras, c.releaseCameras);
        EXPECT_EQ(p.releaseOutputs, c.releaseOutputs);
        EXPECT_EQ(p.showCameraButtons, c.show);
        EXPECT_EQ(p.resetPress, c.reset);
    }
    uint8_t bytes[16] = {};
    for (int i = 0; i < 6; ++i)
        bytes[i] = 1;
    bytes[7] = 0x10; // pan/tilt only: absent
    EXPECT_EQ(PresentCameraMask(bytes), 0x003F);
    // The six-button mask needs kind 0, the flag set and no camera beyond the sixth. A seventh
    // camera, 0x007F, or a cleared flag brings eight buttons, and kind 1 gives all sixteen.
    EXPECT_EQ(SetupButtonMask(0, true, 0x003F), 0x003F);
    EXPECT_EQ(SetupButtonMask(0, false, 0x003F), 0x00FF);
    EXPECT_EQ(SetupButtonMask(0, true, 0x007F), 0x00FF);
    EXPECT_EQ(SetupButtonMask(1, true, 0x003F), 0xFFFF);
}

} // namespace
