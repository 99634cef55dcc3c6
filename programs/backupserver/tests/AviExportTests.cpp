// AVI exports sent to the backup server over 127.0.0.1: the init record starts a maker, every frame
// is answered by the maker's state, the end drains it, and the AVI file is there with its log lines.
#include "libs/avimake/tests/MoveltTestSupport.h"
#include "platform/media/AviPartPlan.h"
#include "platform/strings/ResString.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/ServerStrings.h"
#include "programs/backupserver/tests/ServerFixture.h"
#include "programs/backupserver/tests/ServerTables.h"

using namespace tandrel_test;

namespace {

const CVTime kStart(2024, 3, 13, 10, 0, 0, 0);

ft::tagDIZUDE_AVI_BACKUP_INIT_INFO InitRecord(const char* destination, int seconds) {
    ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init{};
    init.size = sizeof init;
    std::strncpy(init.destination, destination, sizeof init.destination - 1);
    init.cameraMask = 0x3;
    init.cameraNumber = 2;
    init.startDay = kStart.GetTotalDay();
    init.startCsec = kStart.GetCSecPDay();
    const CVTime end = kStart + static_cast<int64_t>(seconds) * 100;
    init.endDay = end.GetTotalDay();
    init.endCsec = end.GetCSecPDay();
    std::strcpy(init.compressor, "Microsoft Video 1");
    init.partMinutes = 5;
    init.width = 176;
    init.height = 144;
    return init;
}

std::vector<uint8_t> FrameBytes(const CVTime& time, uint8_t grey, bool audio) {
    auto frame = movelt_test::MakeFrame(time, 1, grey, 176, 144, audio);
    BYTE* data = nullptr;
    long length = 0;
    frame->GetBuffer(&data, &length);
    return {data, data + length};
}

} // namespace

TEST(ServerStrings, TheAviCompressorFlagFollowsTheServersLanguageName) {
    const struct {
        const char* locale;
        int flag;
    } cases[] = {
        {"zh_TW.UTF-8", 0}, // "TAIWAN"
        {"zh_CN.UTF-8", 0}, // "CHINESE"
        {"en_US.UTF-8", 1}, {"ko_KR.UTF-8", 1},
        {"ja_JP.UTF-8", 1}, {"de_DE.UTF-8", 1}, // no table: the English one
    };
    for (const auto& c : cases) {
        ServerTables language(c.locale);
        EXPECT_EQ(tandrel::AviCompressorFlag(), c.flag) << c.locale;
    }
}

TEST_F(ServerTest, TheServersLanguageDecidesHowTheCompressorNameIsMatched) {
    // With the flag 1 the built-in compressor is found by its name in any case; a Chinese server
    // sets the flag 0 and takes only the name as it lists it, so the export makes no file.
    const struct {
        const char* locale;
        const char* compressor;
        bool written;
    } cases[] = {
        {"en_US.UTF-8", "microsoft video 1", true},
        {"zh_TW.UTF-8", "microsoft video 1", false},
        {"zh_CN.UTF-8", "microsoft video 1", false},
        {"zh_TW.UTF-8", "Microsoft Video 1", true},
    };
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    int run = 0;
    for (const auto& c : cases) {
        ServerTables language(c.locale);
        const std::string folder = "C:\\avi\\language" + std::to_string(++run);
        auto init = InitRecord(folder.c_str(), 90);
        std::strcpy(init.compressor, c.compressor);
        client.Request(VFTMSG_AVI_INIT, handle, &init, sizeof init);
        auto notice = client.Next();
        ASSERT_TRUE(notice);
        ASSERT_EQ(notice->id, VFTMSG_AVI_NEXT) << c.locale;
        for (int i = 1; i <= 3; ++i) {
            const auto bytes = FrameBytes(kStart + static_cast<int64_t>(i) * 100, 90, false);
            client.Request(VFTMSG_AVI_FRAME, handle, bytes.data(), static_cast<int>(bytes.size()));
            ASSERT_TRUE(client.Next());
        }
        client.Request(VFTMSG_AVI_END, handle);
        notice = client.Next();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->id, VFTMSG_AVI_FINISHED) << c.locale;
        EXPECT_EQ(movelt_test::AviFiles(Local(folder)).size(), c.written ? 1u : 0u)
            << c.locale << " " << c.compressor;
    }
}

TEST_F(ServerTest, AnAviExportIsWrittenByTheMakerFrameByFrame) {
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    const auto init = InitRecord("C:\\avi\\site", 120);
    client.Request(VFTMSG_AVI_INIT, handle, &init, sizeof init);
    auto notice = client.Next();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->id, VFTMSG_AVI_NEXT);
    // 41 frames: the progress step runs on every twentieth frame of the process, so at least one
    // comes after the maker has named its file.
    for (int i = 1; i <= 41; ++i) {
        const auto bytes =
            FrameBytes(kStart + static_cast<int64_t>(i) * 50, static_cast<uint8_t>(30 + i), i % 5 == 0);
        client.Request(VFTMSG_AVI_FRAME, handle, bytes.data(), static_cast<int>(bytes.size()));
        notice = client.Next();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->id, VFTMSG_AVI_NEXT) << i;
    }
    // A payload that is not a frame is not queued; the answer still follows the maker's state.
    const uint8_t junk[70] = {1, 2, 3};
    client.Request(VFTMSG_AVI_FRAME, handle, junk, sizeof junk);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_NEXT);
    client.Request(VFTMSG_AVI_END, handle);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_FINISHED);

    const auto files = movelt_test::AviFiles(Local("C:\\avi\\site"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "03132024-100000~03132024-100200 [02].avi");
    const auto avi = movelt_test::ReadAvi(files[0]);
    EXPECT_EQ(avi.streams, 2);
    EXPECT_EQ(avi.width, 176);
    EXPECT_GE(avi.videoFrames, 41);
    EXPECT_EQ(avi.audioBytes, 8 * 1625);
    const std::string name = "C:\\avi\\site\\03132024-100000~03132024-100200 [02].avi";
    EXPECT_TRUE(m_view.WaitFor("avi " + name));
}

TEST_F(ServerTest, AFullNameExportWritesTheNamedFileAndAHostileSizeIsRefused) {
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    auto init = InitRecord("C:\\avi\\named\\clip.avi", 90);
    client.Request(VFTMSG_AVI_INIT_FILE, handle, &init, sizeof init);
    auto notice = client.Next();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->id, VFTMSG_AVI_NEXT);
    for (int i = 1; i <= 3; ++i) {
        const auto bytes = FrameBytes(kStart + static_cast<int64_t>(i) * 100, 90, false);
        client.Request(VFTMSG_AVI_FRAME, handle, bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(client.Next());
    }
    client.Request(VFTMSG_AVI_END, handle);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_FINISHED);
    EXPECT_TRUE(std::filesystem::exists(Local("C:\\avi\\named\\clip [02].avi")));

    // A picture size that would overrun the maker's buffers is refused at the start.
    init.width = 0x7FFFFFF0;
    init.height = 5000;
    client.Request(VFTMSG_AVI_INIT, handle, &init, sizeof init);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_STOPPED);
}

// A part longer than the maker makes (up to the 4,085 years a part length of the record can ask
// for) is refused at the start, as the client's 31-year export as one part is.
TEST_F(ServerTest, AnAviPartBeyondTheLongestIsRefused) {
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    const uint32_t lengths[] = {plat::media::AviPartPlan::kMaxSplitMinutes + 1u, 11400u * 24 * 60,
                                UINT32_MAX};
    for (const uint32_t minutes : lengths) {
        auto init = InitRecord("C:\\avi\\long", 0);
        const CVTime end(kStart.GetTotalDay() + 11400, kStart.GetCSecPDay());
        init.endDay = end.GetTotalDay();
        init.endCsec = end.GetCSecPDay();
        init.partMinutes = minutes;
        client.Request(VFTMSG_AVI_INIT, handle, &init, sizeof init);
        const auto notice = client.Next();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->id, VFTMSG_AVI_STOPPED) << minutes;
    }
}
