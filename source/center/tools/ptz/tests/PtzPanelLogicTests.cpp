/*
 * Checks the dome packet decoder, the motion hold, the pattern records and tables, and the aux
 * commands. The decoder tests push bytes through Feed into a decoder bound to a FakePanel, which
 * logs the presses, releases and handler runs it is asked for, so that order is compared as well
 * as content. The other tests call their code directly, mostly from tables of input and expected
 * result. Each test or table case builds its own objects, except where a sequence of calls on one
 * object is the thing tested.
 */
#include "source/center/tools/ptz/DomePacketDecoder.h"
#include "source/center/tools/ptz/PtzAuxCommands.h"
#include "source/center/tools/ptz/PtzMotionHold.h"
#include "source/center/tools/ptz/PtzPattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace dome_ids;

// The panel as the receiver sees it: latch states by id and what was done to them.
class FakePanel : public IDomePanel {
public:
    // Registers the buttons that exist, all released. GetButtonLatched answers -1 for an id that
    // is not in the map, so a button left out here would count as absent.
    FakePanel() {
        for (int id : {kUp, kDown, kLeft, kRight, kZoomIn, kZoomOut, kFocusIn, kFocusOut, kIrisOpen,
                       kIrisClose, kPresetMode})
            latched[id] = false;
        for (int n = 1; n <= 10; ++n)
            latched[DomePresetButtonId(n)] = false;
    }
    bool IsDomeInputIgnored() override { return ignored; }
    const CPtzPanelState* GetDomePanelState() override { return hasState ? &state : nullptr; }
    uint8_t GetCameraHardware(int camera) override { return hardware[camera]; }
    // Three answers: 1 latched, 0 released, -1 no such button.
    int GetButtonLatched(int id) override {
        auto it = latched.find(id);
        return it == latched.end() ? -1 : it->second ? 1 : 0;
    }
    // Records the new latch as well as the event, so later packets see the effect of earlier ones.
    // Pressing 1088 logs "+1088" and releasing it logs "-1088".
    void SetButtonPushState(int id, bool down) override {
        latched[id] = down;
        events.push_back((down ? "+" : "-") + std::to_string(id));
    }
    // Only logs the call. A handler that would release its button has to be imitated by a test
    // that changes latched itself.
    void RunMotionHandler(int id) override { events.push_back("run" + std::to_string(id)); }
    time_t DomeNow() override { return now; }

    bool ignored = false;
    bool hasState = true;
    CPtzPanelState state;
    // Indexed from 0, so camera 3 is hardware[2]. The zeros left here do not stop a camera: the
    // byte stream cases press buttons with them.
    uint8_t hardware[16] = {};
    std::map<int, bool> latched;
    std::vector<std::string> events;
    // The clock stands still unless a test moves it, which makes the one-second focus rule
    // repeatable.
    time_t now = 1000;
};

// Builds a complete six-byte packet: the start byte 2, camera, type, two data bytes and the
// checksum. The checksum is computed last because it covers the bytes before it.
std::vector<uint8_t> Packet(uint8_t camera, uint8_t type, uint8_t a, uint8_t b) {
    std::vector<uint8_t> p = {2, camera, type, a, b, 0};
    p[5] = CDomePacketDecoder::Checksum(p.data());
    return p;
}

// Delivers one byte at a time, as a serial line would. The decoder keeps a half packet between
// calls, so a test may split a packet over several.
void Feed(CDomePacketDecoder& decoder, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes)
        decoder.OnByte(b);
}

// In the motion packets of type 1 the first data byte is a set of bits: 1 right, 2 left, 4 up, 8
// down, 16 zoom in, 32 zoom out, 64 focus in. So 0x24 is up with zoom out. The hand-written
// packets show the checksum as a sum: 2 + 3 + 1 + 16 + 0 = 22.
TEST(DomePacketDecoder, ByteStreams) {
    const std::vector<uint8_t> tail(10, 255); // what the senders put after every packet
    const struct {
        const char* name;
        // The parts go to one decoder in turn, so state carries over from part to part but not
        // from case to case.
        std::vector<std::vector<uint8_t>> parts;
        // In the lost-byte case the decoder takes 2, 3, 16, 0, 22 and the next packet's 2 as one
        // packet. Its sum is 43, not 2, so it fails, and the remaining 3, 1, 0, 0, 6 hold no start
        // byte. Both packets are lost and the list is empty.
        std::vector<std::string> events;
    } cases[] = {
        {"zoom in of camera 3", {{2, 3, 1, 16, 0, 22}, tail}, {"+1088", "run1088"}},
        {"stop releases what is down",
         {{2, 3, 1, 16, 0, 22}, tail, {2, 3, 1, 0, 0, 6}},
         {"+1088", "run1088", "-1088"}},
        {"pan right then left",
         {Packet(1, 1, 1, 0), Packet(1, 1, 2, 0)},
         {"+1087", "run1087", "-1087", "+1086", "run1086"}},
        {"up and zoom out at once", {Packet(16, 1, 0x24, 0)}, {"+1084", "run1084", "+1089", "run1089"}},
        {"focus presses latch without a handler", {Packet(2, 1, 0x40, 0)}, {"+1090"}},
        {"a bad checksum presses nothing", {{2, 3, 1, 16, 0, 23}, tail}, {}},
        {"a lost byte: the packet fails and is dropped", {{2, 3, 16, 0, 22}, {2, 3, 1, 0, 0, 6}}, {}},
        {"a second 2 inside a packet is data", {{2, 2, 1, 16, 0, 21}}, {"+1088", "run1088"}},
        {"bytes outside a packet are dropped", {{255, 7, 1}, Packet(5, 1, 8, 0)}, {"+1085", "run1085"}},
        {"camera 0 is ignored", {Packet(0, 1, 16, 0)}, {}},
        {"camera 17 is ignored", {Packet(17, 1, 16, 0)}, {}},
        {"speed packets do nothing", {Packet(4, 14, 200, 200)}, {}},
        {"unknown types do nothing", {Packet(4, 9, 1, 0)}, {}},
        {"iris byte releases only", {Packet(4, 1, 0, 1)}, {}},
        {"go to preset 7", {Packet(1, 2, 7, 0)}, {"+1239", "-1239"}},
        {"go to preset 11 presses nothing", {Packet(1, 2, 11, 0)}, {}},
        {"store preset 3", {Packet(1, 5, 3, 0)}, {"+1237", "+1234", "-1234", "-1237"}},
    };
    // Comparing the whole event list also catches extra presses, which a search for the expected
    // ones would miss.
    for (const auto& c : cases) {
        FakePanel panel;
        CDomePacketDecoder decoder(panel);
        for (const auto& part : c.parts)
            Feed(decoder, part);
        EXPECT_EQ(panel.events, c.events) << c.name;
    }
}

TEST(DomePacketDecoder, PanelConditionsAndTheFocusSecond) {
    {
        FakePanel panel;
        CDomePacketDecoder decoder(panel);
        // Value-initialisation zeroes every ability, so only those set below are present.
        tagPTZ_SPEC record{};
        record.bZoom = 1; // no pan/tilt, no focus
        panel.state.LoadSpec(record, 0);
        // 0xFF asks for every motion at once. Only the zoom pair passes the record, and since the
        // two are opposites, zoom in is released before zoom out is pressed.
        Feed(decoder, Packet(1, 1, 0xFF, 0));
        EXPECT_EQ(panel.events, (std::vector<std::string>{"+1088", "run1088", "-1088", "+1089", "run1089"}));
    }
    {
        FakePanel panel;
        CDomePacketDecoder decoder(panel);
        Feed(decoder, Packet(1, 1, 0x40, 0));
        // With the button up again, the latch does not explain why the second packet presses
        // nothing; the unchanged clock does.
        panel.latched[kFocusIn] = false; // its handler released it
        Feed(decoder, Packet(1, 1, 0x40, 0));
        EXPECT_EQ(panel.events, (std::vector<std::string>{"+1090"})) << "twice in one second presses once";
        panel.now += 1;
        Feed(decoder, Packet(1, 1, 0x40, 0));
        EXPECT_EQ(panel.events.back(), "+1090");
        // The last event would read "+1090" even without a new press, so the count is what proves
        // that the second one happened.
        EXPECT_EQ(panel.events.size(), 2u);
    }
    {
        FakePanel panel;
        CDomePacketDecoder decoder(panel);
        // The two values differ in bit 0x10: with it camera 4 acts, and without it camera 3 does
        // not.
        panel.hardware[2] = 0x01; // camera 3 in use, not a PTZ camera
        panel.hardware[3] = 0x11; // camera 4 a PTZ camera
        Feed(decoder, Packet(3, 1, 16, 0));
        EXPECT_TRUE(panel.events.empty());
        Feed(decoder, Packet(4, 1, 16, 0));
        // The press and the handler run.
        EXPECT_EQ(panel.events.size(), 2u);
    }
    {
        FakePanel panel;
        panel.hasState = false;
        CDomePacketDecoder decoder(panel);
        Feed(decoder, Packet(1, 1, 16, 0));
        EXPECT_TRUE(panel.events.empty()) << "no panel state, no press";
    }
}

TEST(DomePacketDecoder, IgnoredBytesDropAHalfPacket) {
    FakePanel panel;
    CDomePacketDecoder decoder(panel);
    const std::vector<uint8_t> zoom = Packet(3, 1, 16, 0);
    // Three of the six bytes, which leaves the decoder in the middle of a packet.
    Feed(decoder, {zoom.begin(), zoom.begin() + 3});
    EXPECT_TRUE(decoder.InPacket());
    panel.ignored = true; // the search layout opens
    // The packet's next two bytes arrive while input is ignored. They must also end the half
    // packet, not merely be skipped.
    Feed(decoder, {16, 0});
    EXPECT_FALSE(decoder.InPacket());
    panel.ignored = false;
    // The rest of the old packet and a new one: only the new one acts.
    Feed(decoder, {zoom[5]});
    // Had the first three bytes been kept, the decoder would join 2, 3, 1 with 22, 2, 3, fail the
    // checksum and lose the start of this packet, so "+1084" shows that they were dropped.
    Feed(decoder, Packet(3, 1, 4, 0));
    EXPECT_EQ(panel.events, (std::vector<std::string>{"+1084", "run1084"}));
}

// In the table a button's stop code is its start code plus 1, for example 20 and 21 for id 1084.
// The codes do not follow the id order: 1088 starts with 30 but 1089 with 28.
TEST(PtzMotionHold, PressAndReleaseSequences) {
    struct Step {
        int id;
        bool latched;
        // The camera selected at the moment of the step. It can differ from sentCamera: in the
        // last case the button is released with camera 9 selected, but the stop goes to camera 4.
        int camera;
        int sentCamera; // 0: nothing sent
        int code;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"up pressed and released", {{1084, true, 3, 3, 20}, {1084, false, 3, 3, 21}}},
        {"every button's codes",
         {{1085, true, 1, 1, 22},
          {1085, false, 1, 1, 23},
          {1086, true, 1, 1, 24},
          {1086, false, 1, 1, 25},
          {1087, true, 1, 1, 26},
          {1087, false, 1, 1, 27},
          {1088, true, 1, 1, 30},
          {1088, false, 1, 1, 31},
          {1089, true, 1, 1, 28},
          {1089, false, 1, 1, 29},
          {1090, true, 1, 1, 32},
          {1090, false, 1, 1, 33},
          {1091, true, 1, 1, 34},
          {1091, false, 1, 1, 35},
          {1381, true, 1, 1, 36},
          {1381, false, 1, 1, 37},
          {1382, true, 1, 1, 38},
          {1382, false, 1, 1, 39}}},
        {"a second motion cannot start; its release sends its stop",
         {{1084, true, 2, 2, 20}, {1086, true, 2, 0, 0}, {1086, false, 2, 2, 25}, {1084, false, 2, 2, 21}}},
        {"a release with nothing held sends nothing", {{1084, false, 5, 0, 0}}},
        {"the stop goes to the camera that started", {{1087, true, 4, 4, 26}, {1087, false, 9, 4, 27}}},
    };
    for (const auto& c : cases) {
        // One hold per case, since the steps depend on what the earlier ones left held.
        CPtzMotionHold hold;
        for (const Step& s : c.steps) {
            const auto sent = hold.OnButton(PtzMotionIndex(s.id), s.latched, s.camera);
            if (s.sentCamera == 0)
                EXPECT_FALSE(sent.has_value()) << c.name << " id " << s.id;
            else
                EXPECT_EQ(sent, (CPtzMotionHold::Send{s.sentCamera, s.code})) << c.name << " id " << s.id;
        }
        // Each sequence ends with its buttons released, so a motion still held would mean a lost
        // stop.
        EXPECT_FALSE(hold.IsHeld()) << c.name;
    }
}

TEST(PtzMotionHold, ReleaseAllStopsTheHeldMotionOnItsCamera) {
    CPtzMotionHold hold;
    // A failed press ends the test here, as the checks below need a held motion.
    ASSERT_TRUE(hold.OnButton(PtzMotionIndex(1088), true, 6));
    EXPECT_TRUE(hold.IsHeld());
    // 31 is the stop code of id 1088, sent to camera 6, which was selected at the press.
    EXPECT_EQ(hold.ReleaseAll(), (std::vector<CPtzMotionHold::Send>{{6, 31}}));
    EXPECT_FALSE(hold.IsHeld());
    EXPECT_TRUE(hold.ReleaseAll().empty());
    // The button's later release finds nothing held.
    EXPECT_FALSE(hold.OnButton(PtzMotionIndex(1088), false, 7).has_value());
    // Id 1092 has no motion and maps to -1, and OnButton must accept that index without sending.
    EXPECT_EQ(PtzMotionIndex(1092), -1);
    EXPECT_FALSE(hold.OnButton(-1, true, 1).has_value());
}

TEST(PtzPattern, RecordsBothWays) {
    // 0x205 sets bits 0, 2 and 9, that is presets 1, 3 and 10. The low byte 0x05 is expected at
    // offset 4 and 0x02 at offset 5, so the test fixes the little-endian layout.
    const PTZ_PATTERN_RECORD sent = MakePatternRecord(12, 0x205, true);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&sent);
    EXPECT_EQ(bytes[0], 12);
    EXPECT_EQ(bytes[4], 0x05);
    EXPECT_EQ(bytes[5], 0x02);
    EXPECT_EQ(bytes[8], 1);
    for (size_t i = 9; i < sizeof sent; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;

    // Four bytes longer than a record, filled with 'S' so that no NUL follows the site ID, even
    // past its field. A read beyond the 31 bytes would show up as a longer string.
    uint8_t site[44];
    std::memset(site, 'S', sizeof site);
    const int32_t camera = 16, mask = 0x3FF;
    std::memcpy(site, &camera, 4);
    std::memcpy(site + 4, &mask, 4);
    site[8] = 1;
    PTZ_PATTERN_REPORT report;
    // The fields of report have no values until a parse succeeds, so the test must stop here on
    // failure.
    ASSERT_TRUE(ParsePatternRecord(site, sizeof site, report));
    EXPECT_EQ(report.camera, 16);
    EXPECT_EQ(report.mask, 0x3FF);
    EXPECT_EQ(report.state, 1);
    EXPECT_EQ(report.siteId, std::string(31, 'S')) << "an ID without a NUL is read within its field";
    EXPECT_FALSE(ParsePatternRecord(site, 39, report)) << "a short record";
    // 0 and 17 lie just outside the range and -1 tests the sign. The length given is a full 40
    // bytes, so only the camera can cause the refusal.
    for (int32_t bad : {0, 17, -1}) {
        std::memcpy(site, &bad, 4);
        EXPECT_FALSE(ParsePatternRecord(site, 40, report)) << bad;
    }
}

TEST(PtzPattern, TablesFollowTheSiteSlots) {
    CPtzPatternTables tables;
    tables.SetMask(3, 5, 0x11);
    tables.SetState(3, 5, 1);
    tables.SetMask(3, 17, 7); // outside the tables: nothing
    // Slot 16 is one past the last, 15.
    tables.SetMask(16, 1, 7);
    EXPECT_EQ(tables.GetMask(3, 17), 0);
    tables.MoveSlot(3, 1);
    EXPECT_EQ(tables.GetMask(1, 5), 0x11);
    EXPECT_EQ(tables.GetState(1, 5), 1);
    // Clearing the source after the move shows that slot 1 has its own copy: its mask is still
    // 0x11 below.
    tables.ClearSlot(3);
    EXPECT_EQ(tables.GetMask(3, 5), 0);
    EXPECT_EQ(tables.GetState(3, 5), 0);
    EXPECT_EQ(tables.GetMask(1, 5), 0x11);
}

// The table fixes these rules: a maximum of -1 gives 0 whatever was typed, other maximums give -1
// for empty text, 0 passes the number unchanged, and a positive maximum gives the remainder by max
// + 1. So "7" with maximum 3 is 7 mod 4 = 3.
TEST(PtzAuxCommands, Parameters) {
    const struct {
        const char* typed;
        int32_t max;
        int32_t sent;
    } cases[] = {
        {"7", 3, 3},
        {"123456789", 3, 3}, // nine characters: 2147483647 mod 4
        {"5", -1, 0},
        {"", -1, 0},
        {"5000", 0, 5000},
        {"", 5, -1},
        {"", 0, -1},
        {"-7", 3, -3}, // the dividend's sign
        {"abc", 9, 0},
        {"12abc", 0, 12},
        {"99", 2147483647, 99}, // the largest maximum: no overflow, the value unchanged
        {"123456789", 2147483647, 2147483647},
        {"99999999", 2147483646, 99999999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReduceAuxParameter(c.typed, c.max), c.sent) << "'" << c.typed << "' max " << c.max;
}

TEST(PtzAuxCommands, TheUnlockedCommandLists) {
    const auto lists = PtzAuxCommandLists();
    // The loop below indexes cases by list position, so a different count must stop the test
    // first.
    ASSERT_EQ(lists.size(), 4u);
    const struct {
        int32_t type;
        size_t entries;
        const char* first;
        const char* last;
        int32_t lastCode;
    } cases[] = {{1, 20, "SCAN", "EDT PRESET TOUR", 56},
                 {2, 14, "SCAN", "NIGHT MODE", 57},
                 {4, 4, "PRESET MUNU", "MODIFY PRESET TOUR", 901},
                 {5, 3, "PRESET CALL", "MODIFT PRESET TOUR", 901}};
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].type, cases[i].type);
        // Must hold before front() and back() are used, which are undefined on an empty list.
        ASSERT_EQ(lists[i].entries.size(), cases[i].entries);
        // The names are C strings, so the text is compared, not the pointers.
        EXPECT_STREQ(lists[i].entries.front().name, cases[i].first);
        EXPECT_STREQ(lists[i].entries.back().name, cases[i].last);
        EXPECT_EQ(lists[i].entries.back().code, cases[i].lastCode);
    }
    EXPECT_EQ(lists[3].entries[0].code, 100) << "Shot, PRESET CALL";
}

} // namespace
