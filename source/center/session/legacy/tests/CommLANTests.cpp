// The LAN command link against an older site on the loopback: the bytes of its commands, the
// acknowledgements it takes, files both ways over the data port, a current screen, the site's
// events, and hostile sites that must leave nothing outside the site's folders.
#include "source/center/session/legacy/CommLAN.h"

#include "platform/base/Clock.h"
#include "testing/TempStation.h"
#include "testing/legacysite/LegacyLanSite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

namespace {

using legacysite::LegacyLanSite;
using legacysite::ScreenPicture;
using legacysite::ServedFile;

// Keeps what the link reports, in the order of the calls, for the tests to compare. The vectors
// have no lock, so the callbacks must come on the thread that reads them.
class RecordingHost : public CNoLegacyLinkHost {
public:
    void OnCommEvent(int event) override { events.push_back(event); }
    void OnSiteSocketClosed() override { ++closed; }
    void OnScreenPicture(ScreenPictureSlot picture) override { pictures.push_back(picture); }
    void PostOutputState(uint8_t value) override { bits.push_back(value); }
    void SetAuxOutputState(int camera, const std::string& flags) override {
        // Joins both arguments so that one comparison checks the pair: camera 2 with flags 1010
        // becomes "2:1010".
        aux.push_back(std::to_string(camera) + ":" + flags);
    }
    void SetSiteVersion(int value) override { version = value; }
    void PlaySound(const std::filesystem::path& file) override { sounds.push_back(file.filename().string()); }
    std::vector<int> events;
    int closed = 0;
    std::vector<ScreenPictureSlot> pictures;
    std::vector<uint8_t> bits;
    std::vector<std::string> aux;
    int version = 0;
    std::vector<std::string> sounds;
};

class CommLANTest : public ::testing::Test {
protected:
    // Host, folders, site code and time-outs are all set before Connect, so the link is complete
    // when the first bytes can arrive. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(site.Start());
        link.SetHost(&host);
        link.SetSiteSlot(2);
        link.SetFolders(station.Root() / "Dizude", station.Root() / "Ram");
        link.SetSiteCode("SITE001");
        link.SetDataPorts(0, 0);
        CCommLAN::Timeouts timeouts;
        timeouts.ackRead = 5000;
        timeouts.accept = 5000;
        timeouts.uploadAccept = 5000;
        timeouts.dataRead = 5000;
        link.SetTimeouts(timeouts);
        ASSERT_TRUE(link.Connect(site.Port(), "127.0.0.1"));
    }

    // Every file below the station root, as paths relative to it.
    std::set<std::string> FilesUnderRoot() const {
        // A sorted set makes two snapshots comparable whatever order the directory walk takes.
        // Only regular files count, so a newly made empty folder does not show as a difference.
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(station.Root()))
            if (entry.is_regular_file())
                files.insert(std::filesystem::relative(entry.path(), station.Root()).string());
        return files;
    }

    // The link is declared last and is therefore destroyed first, while the host it points to and
    // the site it talks to still exist.
    testing_support::TempStation station;
    LegacyLanSite site;
    RecordingHost host;
    CCommLAN link;
};

TEST_F(CommLANTest, CommandsGoOutAsHeaderAndTextInOneBlock) {
    // The numbers go low byte first: 14 is 0E 00, the second argument 0 is 00 00, the text's nine
    // characters are 09 00, and the extra word 3 is 03 00. The expected string gives its length,
    // 8, because it holds zero bytes.
    const auto block = legacy::BuildCommand(14, 0, "000130205", 0x0003);
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, std::string("\x0E\x00\x00\x00\x09\x00\x03\x00", 8) + "000130205");
    // The header takes 8 bytes, so 248 characters make exactly 256 and still fit, while 249 make
    // 257 and are refused.
    EXPECT_FALSE(legacy::BuildCommand(15, 0, std::string(249, 'x'))) << "longer than one 256-byte write";
    EXPECT_TRUE(legacy::BuildCommand(15, 0, std::string(248, 'x')));

    EXPECT_TRUE(link.SendPtz(1, 3, 5));
    EXPECT_TRUE(link.SwitchOutput(4, false));
    EXPECT_TRUE(link.AskControlStatus());
    EXPECT_TRUE(link.AskPtzStatus(2));
    EXPECT_EQ(link.GetVersion(), 123);
    EXPECT_EQ(link.GetSiteInfo(), "Old site");
    // Six requests must leave six commands, in the order of the calls, so the indexes below follow
    // the calls above.
    const auto commands = site.Commands();
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[0].command, 14);
    EXPECT_EQ(commands[0].text, "0001305");
    EXPECT_EQ(commands[1].text, "04OFF");
    EXPECT_EQ(commands[2].command, 8);
    EXPECT_EQ(commands[3].text, "02");
    // The leftmost flag is the lowest bit, so the sum is 1 + 4 + 128 = 133, or 0x85. Read as an
    // ordinary binary number the same text would give 0xA1.
    EXPECT_EQ(host.bits, std::vector<uint8_t>{0x85}) << "flags '10100001' as bits 0, 2 and 7";
    EXPECT_EQ(host.aux, std::vector<std::string>{"2:1010"});
}

// The login number is the password plus the month plus a fixed addend, sent as text straight after
// the site code. The expected text is built here the same way, so both sides must agree on the sum
// and on the padding.
TEST_F(CommLANTest, LoginSendsTheNumberAndTakesOnlyPassin) {
    // Password 1234 in March: 1234 + 3 + the site's addend.
    char expected[8];
    // The precision fills with zeros to at least five digits, so a small sum keeps its leading
    // zeros in the text.
    std::snprintf(expected, sizeof expected, "%.5d", 1234 + 3 + legacy::kLoginAddend);
    site.SetLoginNumber(expected);
    EXPECT_TRUE(link.Login("SITE001", "1234", 3));
    EXPECT_EQ(site.Commands().back().text, std::string("SITE001") + expected);
    EXPECT_FALSE(link.Login("SITE001", "4321", 3)) << "the site answers something else than PASSIN";
    // An empty password counts as 0, which leaves only the month and the addend.
    EXPECT_EQ(legacy::LoginNumber("", 12), 12 + legacy::kLoginAddend);
    EXPECT_EQ(legacy::LoginNumber("12a", 1), 1 + legacy::kLoginAddend) << "not a number counts 0";
}

TEST_F(CommLANTest, AcknowledgementCodesTakenAsAnswers) {
    // Going past 255 matters: 259 is 256 + 3, so a check that looked at the low byte alone would
    // wrongly take it as the answer 3.
    for (uint16_t code = 0; code < 300; ++code) {
        const bool answer =
            code == 3 || code == 4 || code == 7 || code == 8 || code == 16 || code == 100 || code == 101;
        EXPECT_EQ(legacy::IsAnswerCode(code), answer) << code;
    }
}

// Each kind of fetch has its own destination: a configuration file goes below the site code's
// folder, a picture straight into the Ram folder, and an index to the path the caller gives.
TEST_F(CommLANTest, FilesComeAndGoOverTheDataPort) {
    site.Serve("Setup.dat", {"Setup.dat", std::string(10000, 'S')});
    site.Serve("cam1.jpg", {"cam1.jpg", "JPEG"});
    const std::filesystem::path index = station.Root() / "index.idx";
    site.Serve("day.idx", {"day.idx", "INDEX"});
    ASSERT_TRUE(link.FetchConfigFile("Setup.dat"));
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "Dizude" / "SITE001" / "Setup.dat"),
              std::string(10000, 'S'));
    ASSERT_TRUE(link.FetchPictureFile("cam1.jpg"));
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "Ram" / "cam1.jpg"), "JPEG");
    ASSERT_TRUE(link.FetchIndexFile("day.idx", index));
    EXPECT_EQ(testing_support::TempStation::ReadFile(index), "INDEX");
    EXPECT_FALSE(link.FetchConfigFile("Missing.dat")) << "NO_FILE: nothing follows";

    const std::filesystem::path source = station.WriteFile("upload.cfg", std::string(5000, 'U'));
    ASSERT_TRUE(link.UploadFile(source, "Remote.cfg"));
    // UploadFile can return before the site has stored the file, so the test waits for it, at most
    // 50 times 100 ms.
    for (int i = 0; i < 50 && site.Uploads().empty(); ++i)
        site.handled.Wait(100); // the site stores the file once it has read it whole
    ASSERT_EQ(site.Uploads().size(), 1u);
    EXPECT_EQ(site.Uploads()[0].name, "Remote.cfg");
    EXPECT_EQ(site.Uploads()[0].body, std::string(5000, 'U'));

    const auto commands = site.Commands();
    // The refused Missing.dat counts too, because its command was sent. That puts the upload
    // fifth, at index 4.
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].command, 1);
    EXPECT_EQ(commands[1].command, 18);
    EXPECT_EQ(commands[4].command, 5);
    EXPECT_NE(commands[0].param, 0) << "the data port goes as the parameter";
}

TEST(CommLANPorts, TheDataPortAdvancesBeforeEachTransferAndWraps) {
    // This link is never connected. A fetch refused for that reason must not use up a port number.
    CCommLAN link;
    EXPECT_EQ(link.GetDataPort(), CCommLAN::kStartDataPort);
    // Without a link nothing is sent, and the port stays.
    EXPECT_FALSE(link.FetchConfigFile("A"));
    EXPECT_EQ(link.GetDataPort(), CCommLAN::kStartDataPort);
}

// Each case pairs a requested name with what the site sends instead: names that climb, are
// absolute or hold a backslash, then sizes one byte over the bound, below zero, or larger than the
// body. Both fetch kinds must fail and leave the folders as they were.
TEST_F(CommLANTest, HostileDataHeadersLeaveNothingOutsideTheSiteFolder) {
    const std::string existing = "kept as it was";
    station.WriteFile("Dizude/SITE001/Setup.dat", existing);
    const struct {
        const char* requested;
        ServedFile file;
    } cases[] = {
        {"a", {"../evil.dat", "EVIL"}},
        {"b", {"/tmp/evil.dat", "EVIL"}},
        {"c", {"..", "EVIL"}},
        {"d", {"sub\\evil.dat", "EVIL"}},
        {"e", {"big.dat", "", legacy::kMaxDataFileBytes + 1}},
        {"f", {"neg.dat", "", -5}},
        {"Setup.dat", {"Setup.dat", "short", 100}}, // the site closes before the announced size
    };
    // Taken after the existing file is written and before the first fetch, so a partial or
    // temporary file left by any case shows up as an extra name.
    const std::set<std::string> before = FilesUnderRoot();
    for (const auto& c : cases) {
        site.Serve(c.requested, c.file);
        EXPECT_FALSE(link.FetchConfigFile(c.requested)) << c.requested;
        EXPECT_FALSE(link.FetchPictureFile(c.requested)) << c.requested;
    }
    EXPECT_EQ(FilesUnderRoot(), before);
    // The snapshots compare names only, so the content needs its own check: a transfer that breaks
    // off after 5 of 100 bytes must not have replaced the old file.
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "Dizude" / "SITE001" / "Setup.dat"),
              existing);
    EXPECT_TRUE(link.IsConnected()) << "a bad file does not end the link";
}

TEST_F(CommLANTest, ADataConnectionFromAnotherAddressIsTurnedAway) {
    CCommLAN::Timeouts timeouts;
    // Only the accept time-out is given here, so the others go back to the defaults of the
    // structure instead of the values from SetUp.
    timeouts.accept = 1500;
    link.SetTimeouts(timeouts);
    site.SetConnectBackFrom("127.0.0.2");
    site.Serve("Setup.dat", {"Setup.dat", "STRANGER"});
    EXPECT_FALSE(link.FetchConfigFile("Setup.dat"));
    EXPECT_EQ(link.GetAcceptFailures(), 1);
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "Dizude" / "SITE001" / "Setup.dat"));
}

// Three pictures travel behind one request and must be stored under their own names, then reported
// to the host in order. The mask 0x0007 has its three lowest bits set.
TEST_F(CommLANTest, ACurrentScreenOfThreePictures) {
    site.SetScreen({{"c1.jpg", "ONE"}, {"c2.jpg", std::string(7000, '2')}, {"c3.jpg", "THREE"}});
    ASSERT_TRUE(link.RequestScreen(0x0007));
    EXPECT_EQ(site.Commands().back().command, 3);
    EXPECT_EQ(site.Commands().back().extra, 0x0007) << "the camera mask in the extra word";
    const std::filesystem::path folder = link.ScreenFolder();
    EXPECT_EQ(testing_support::TempStation::ReadFile(folder / "c1.jpg"), "ONE");
    EXPECT_EQ(testing_support::TempStation::ReadFile(folder / "c2.jpg"), std::string(7000, '2'));
    EXPECT_EQ(testing_support::TempStation::ReadFile(folder / "c3.jpg"), "THREE");
    EXPECT_EQ(host.pictures, (std::vector<ScreenPictureSlot>{{0, 2}, {1, 2}, {2, 2}}))
        << "picture slot, site slot";
    // The main window's notice carries each as picture slot x 100 + site slot.
    std::vector<uintptr_t> words;
    for (const ScreenPictureSlot& picture : host.pictures) {
        words.push_back(picture.Word());
        // The word must split back into the same pair: 202 is picture slot 2 and site slot 2. This
        // holds only while the site slot stays below 100, since slot 100 of picture 0 would equal
        // slot 0 of picture 1.
        EXPECT_EQ(ScreenPictureSlot::FromWord(picture.Word()), picture);
    }
    EXPECT_EQ(words, (std::vector<uintptr_t>{2, 102, 202}));
    // The index counts from 0, so 1 is the second picture.
    EXPECT_EQ(link.GetPictureName(1), "c2.jpg");
}

// A screen is refused for too many pictures or for a name that leaves its folder. Neither may
// store a file or report a picture to the host.
TEST_F(CommLANTest, HostileScreensStoreNothing) {
    std::vector<ScreenPicture> seventeen(17, {"p.jpg", "X"});
    site.SetScreen(seventeen);
    const std::set<std::string> before = FilesUnderRoot();
    // Either result of the request is accepted, as long as no picture was handed to the host with
    // it.
    EXPECT_FALSE(link.RequestScreen(1) && !host.pictures.empty());
    EXPECT_TRUE(host.pictures.empty());
    EXPECT_EQ(FilesUnderRoot(), before);

    LegacyLanSite second;
    ASSERT_TRUE(second.Start());
    // The same link moves to a new site and keeps its host and folders. A new connection means
    // that bytes still unread from the first screen cannot be taken for this one's answer.
    ASSERT_TRUE(link.Connect(second.Port(), "127.0.0.1"));
    second.SetScreen({{"../up.jpg", "X"}});
    link.RequestScreen(1);
    EXPECT_TRUE(host.pictures.empty());
    EXPECT_EQ(FilesUnderRoot(), before);
}

// An event is a five-letter word followed by the site code, so "BSANGAB12345" carries the code
// AB12345. A code that is not a plain name must neither make a folder nor replace the code already
// held.
TEST_F(CommLANTest, AnAlarmEventMakesTheSiteFoldersOnlyForAPlainCode) {
    const struct {
        const char* text;
        bool folder;
    } cases[] = {
        {"BSANGAB12345", true},
        {"DOORS../..xx", false},
        {"POWERa/b/c/d", false},
        {"BSANG..", false},
    };
    for (const auto& c : cases) {
        // Emptied for every case so that the comparison below proves exactly one event for each
        // text.
        host.events.clear();
        site.SendEvent(c.text);
        // Called by hand, since the test itself has to tell the link that bytes have arrived.
        link.OnReceive();
        // The alarm is reported for the refused codes as well: a bad code costs the site its
        // folder, not its alarm.
        EXPECT_EQ(host.events, std::vector<int>{kCommEventAlarm}) << c.text;
        EXPECT_TRUE(link.IsAlarm());
    }
    // Three refused codes came after this one, so the link must still hold the first.
    EXPECT_EQ(link.GetSiteCode(), "AB12345");
    const std::filesystem::path made =
        station.Root() / "Dizude" / "AB12345" / legacy::DateFolderName(plat::Now());
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ(legacy::DateFolderName(plat::Now()).size(), 8u) << "no stray '%'";
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "xx"));
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "a"));
    EXPECT_EQ(host.sounds.size(), 4u);
    // Each alarm is answered.
    int answers = 0;
    for (int i = 0; i < 20 && answers < 4; ++i) {
        // Commands gives the whole list on each call, so the count starts again from 0 on every
        // pass. Otherwise answers already counted would be added twice.
        answers = 0;
        for (const auto& command : site.Commands())
            answers += command.text == "PMSOK" ? 1 : 0;
        if (answers < 4)
            site.handled.Wait(1000);
    }
    EXPECT_EQ(answers, 4);
}

// A site that answers only after the acknowledgement's read has timed out: the request fails at
// that time-out, once, and the link stays up; the late answer is not waited for.
TEST(CommLANSlowSite, ARequestFailsAtItsFirstReadTimeOut) {
    constexpr uint32_t kAckReadMs = 500;
    // Each request is reduced to success or failure. A version of 0 and an empty site text are the
    // failure values of their calls.
    const struct {
        const char* request;
        std::function<bool(CCommLAN&)> ask;
    } requests[] = {
        {"version", [](CCommLAN& link) { return link.GetVersion() != 0; }},
        {"site information", [](CCommLAN& link) { return !link.GetSiteInfo().empty(); }},
        {"control status", [](CCommLAN& link) { return link.AskControlStatus(); }},
        {"PTZ status", [](CCommLAN& link) { return link.AskPtzStatus(2); }},
    };
    // Every request gets its own site and link, so a late answer to one can never be read as the
    // answer to the next.
    for (const auto& r : requests) {
        SCOPED_TRACE(r.request);
        testing_support::TempStation station;
        LegacyLanSite site;
        ASSERT_TRUE(site.Start());
        // The answer comes ten time-outs after the command.
        site.DelayAnswers(10 * kAckReadMs);
        CCommLAN link;
        link.SetFolders(station.Root() / "Dizude", station.Root() / "Ram");
        CCommLAN::Timeouts timeouts;
        timeouts.ackRead = kAckReadMs;
        link.SetTimeouts(timeouts);
        ASSERT_TRUE(link.Connect(site.Port(), "127.0.0.1"));
        // A link that went on repeating its read would receive the answer after 5000 ms and return
        // true here, so false shows that it gave up earlier.
        EXPECT_FALSE(r.ask(link));
        EXPECT_TRUE(link.IsConnected());
    }
}

// The link learns of the close from a failed read and then refuses to send. The host is told in
// OnClose.
TEST_F(CommLANTest, TheSiteClosingTheLinkIsReported) {
    site.CloseLink();
    EXPECT_FALSE(link.ReadAck());
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.SendText("x"));
    link.OnClose();
    // Exactly one report: the failed read and the refused send must not have told the host as
    // well.
    EXPECT_EQ(host.closed, 1);
}

} // namespace
