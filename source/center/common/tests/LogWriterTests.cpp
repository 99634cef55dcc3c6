/*
 * Drives CLogWriter inside a temporary station folder, with the clock and the time zone fixed so
 * that file names and time fields are the same in each run. A line goes from WriteLine or one of
 * the LogAction calls into the day's file as encoded text ended by CR LF, and the tests read it
 * back through DecodeText as user~code~time~message. Other tests cover the folder handling, the
 * notices raised when the folder cannot be made, the text helpers, and the pause that follows a
 * line.
 */
#include "source/center/common/LogWriter.h"

#include "platform/base/Clock.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/UiWaitCheck.h"
#include "source/center/common/tests/CommonTestSupport.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using common_test::DataFolder;
using common_test::NoticeRecorder;
using common_test::ReadBytes;
using common_test::ScopedTimeZone;
using namespace std::chrono;

// 13 December 2026, 10:05:09, in a UTC station.
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The date gives the month folder December2026.logs and the day file lg13122026.log; the
        // time gives the 10:05:09 that the tests expect in their lines.
        plat::manual_clock::Enable(1000, sys_days{year{2026} / December / 13} + hours{10} + minutes{5} +
                                             seconds{9});
    }
    // The manual clock is switched by free functions and not owned by the fixture, so without this
    // call it would stay on for the tests that follow.
    void TearDown() override { plat::manual_clock::Disable(); }

    // Members are built before SetUp and the test body run, so the zone and the station are in
    // place before a writer is constructed, and they outlast it.
    ScopedTimeZone tz{"UTC"};
    testing_support::TempStation station;
};

} // namespace

TEST_F(LogWriterTest, ALineIsTheFixtureBytes) {
    CLogWriter writer;
    const auto file = station.Root() / "Logs" / "December2026.logs" / "lg13122026.log";
    EXPECT_EQ(writer.GetLogFilePath(), file.string());
    EXPECT_FALSE(std::filesystem::exists(file)); // no file before the first line
    EXPECT_EQ(writer.LogAction("op", "start", 3), 1);
    EXPECT_EQ(ReadBytes(file), ReadBytes(DataFolder() / "log" / "line.log"));
    // GetFile gives null once the line is out: no open file is held between two lines.
    EXPECT_EQ(writer.GetFile(), nullptr);
}

TEST_F(LogWriterTest, FoldersAndTimeText) {
    CLogWriter writer;
    EXPECT_EQ(writer.GetLogFolder(), (station.Root() / "Logs").string() + "/");
    // No line has been written yet, so the month folder does not wait for the first one.
    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "Logs" / "December2026.logs"));
    EXPECT_EQ(writer.GetTimeText(), "10:05:09");
    EXPECT_EQ(writer.GetFixedText().size(), 24u);
    // This is the account text a new writer starts with; SystemQueries shows it replaced by
    // ReadAccountName.
    EXPECT_EQ(writer.GetAccountText(), "Domain\\Username");
}

TEST_F(LogWriterTest, LinesAppendAndLogActionAsLeavesTheStoredUser) {
    CLogWriter writer;
    writer.SetUserText("op");
    writer.LogActionAs("guest", "peek", 1);
    // 61 seconds take 10:05:09 to 10:06:10. The 100 ms pause after the first line does not reach
    // the next full second, so the expected text holds.
    plat::manual_clock::Advance(61000);
    const std::string longMessage(300, 'm');
    writer.WriteLine(longMessage, -7);
    const std::string bytes = ReadBytes(writer.GetLogFilePath());
    const size_t firstEnd = bytes.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    // The substring leaves out the CR LF, which stands in the file as plain bytes and is no part
    // of the encoded text.
    EXPECT_EQ(writer.DecodeText(bytes.substr(0, firstEnd)), "guest~1~10:05:09~peek");
    const std::string second = bytes.substr(firstEnd + 2);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second.substr(second.size() - 2), "\r\n");
    // The user is "op" again: LogActionAs used "guest" for its own line and left the name from
    // SetUserText alone. The 300 characters of the message come back uncut.
    EXPECT_EQ(writer.DecodeText(second.substr(0, second.size() - 2)), "op~-7~10:06:10~" + longMessage);
}

TEST_F(LogWriterTest, EmptyRootIsRefused) {
    CLogWriter writer;
    const std::string before = writer.GetLogFolder();
    EXPECT_EQ(writer.SetLogRoot(""), 0);
    EXPECT_EQ(writer.GetLogFolder(), before);

    // Neither "elsewhere" nor "deep" exists yet, so the call has to make both levels and the month
    // folder below them.
    EXPECT_EQ(writer.SetLogRoot((station.Root() / "elsewhere" / "deep").string()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "elsewhere" / "deep" / "December2026.logs"));
}

TEST_F(LogWriterTest, AnUnmakeableLogFolderIsReportedAndNothingIsWritten) {
    // A plain file now holds the name Logs, so a directory of that name cannot be created.
    station.WriteFile("Logs", "a file where the folder should be");
    // The recorder must exist before the writer, because the first notice is raised while the
    // writer is constructed.
    NoticeRecorder notices;
    CLogWriter writer;
    ASSERT_EQ(notices.Notices().size(), 1u);
    // A result of 0 from rfind with start position 0 means that the text begins with "Error: ".
    EXPECT_EQ(notices.Notices()[0].text.rfind("Error: ", 0), 0u) << notices.Notices()[0].text;

    writer.WriteLine("lost", 1);
    ASSERT_EQ(notices.Notices().size(), 2u);
    EXPECT_EQ(notices.Notices()[1].text, "Error: Accessing Log Directory\nLogging Directory doesn't exist [" +
                                             writer.GetLogFolder() + "]!");
}

TEST_F(LogWriterTest, TextCodecHasNoLengthLimitAndStopsAtZero) {
    CLogWriter writer;
    const std::string text(450, 'z');
    std::string fixed;
    const std::string hex = writer.EncodeText(text, fixed);
    // Each character becomes two hex digits, so 450 characters give 900.
    EXPECT_EQ(hex.size(), 900u);
    EXPECT_EQ(fixed, writer.GetFixedText());
    EXPECT_EQ(writer.DecodeText(hex), text);
    // The pairs are 41, 00 and 42. 41 is "A", the zero ends the text, and the 42 after it is
    // dropped.
    EXPECT_EQ(writer.DecodeText("410042"), "A");
}

TEST_F(LogWriterTest, SplitText) {
    struct Case {
        const char* text;
        const char* separator;
        bool keepEmpty;
        std::vector<std::string> pieces;
    };
    // With keepEmpty an empty piece at the start or in the middle is kept, but none is added after
    // a closing separator: "a,,b," gives "a", "" and "b".
    const Case cases[] = {
        {"a,b,c", ",", false, {"a", "b", "c"}},
        {"a,,b,", "", false, {"a", "b"}},
        {"a,,b,", ",", true, {"a", "", "b"}},
        {",a", ",", true, {"", "a"}},
        {"one--two--", "--", false, {"one", "two"}},
        {"", ",", true, {}},
        {"plain", ";", false, {"plain"}},
    };
    for (const Case& c : cases) {
        CStringList out;
        // The old entry must be gone afterwards, which shows that SplitText replaces the list
        // instead of adding to it.
        out.AddTail("old");
        CLogWriter::SplitText(c.text, c.separator, out, c.keepEmpty);
        std::vector<std::string> got(out.begin(), out.end());
        EXPECT_EQ(got, c.pieces) << c.text;
    }
}

TEST_F(LogWriterTest, SystemQueries) {
    CLogWriter writer;
    std::string name = "unchanged";
    int code = 0;
    EXPECT_EQ(writer.GetOsName(name, code), 1);
    // The call returns 1 even though the system is not recognized, so the caller has to look at
    // the name or at the code -1.
    EXPECT_EQ(name, "Not Recognized");
    EXPECT_EQ(code, -1);

    EXPECT_EQ(writer.ReadAccountName(), 1);
    EXPECT_NE(writer.GetAccountText().find('\\'), std::string::npos);
    EXPECT_NE(writer.GetAccountText(), "Domain\\Username");
    EXPECT_FALSE(CLogWriter::FormatSystemError(2).empty());
}

namespace {

class CountingTarget : public plat::MessageTarget {
public:
    intptr_t ReceiveMessage(uint32_t, uintptr_t, intptr_t) override {
        ++received;
        return 0;
    }
    int received = 0;
};

} // namespace

// The pause after a line moves the clock by 100 ms. On the user-interface thread it keeps the
// thread's loop turning (a message that waits is served meanwhile) and blocks nothing; elsewhere
// it runs no handlers.
TEST_F(LogWriterTest, ThePauseAfterALineTurnsTheUiThreadsLoopAndNoOtherThreads) {
    struct Case {
        bool uiThread;
        int served;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        CLogWriter writer;
        // Empties the queue first, so the message posted below is the one waiting when the line is
        // written.
        while (plat::PumpQueue(0) > 0) {
        }
        CountingTarget target;
        ASSERT_TRUE(plat::PostToTarget(target.Handle(), 0x400, 0, 0));
        std::vector<std::string> reports;
        // The hook collects what is reported as a blocking wait. It refers to the local vector, so
        // it is removed again before the vector goes out of scope.
        plat::ui_wait::SetHook([&](std::string_view what) { reports.emplace_back(what); });
        plat::ui_wait::MarkUiThread(c.uiThread);
        const uint32_t before = plat::GetTickCount();
        writer.WriteLine("paced", 1);
        plat::ui_wait::MarkUiThread(false);
        plat::ui_wait::SetHook(nullptr);
        EXPECT_EQ(plat::GetTickCount() - before, 100u) << c.uiThread;
        EXPECT_EQ(target.received, c.served) << c.uiThread;
        EXPECT_TRUE(reports.empty()) << c.uiThread;
        // In the second case the posted message is still waiting. It is drained here, while its
        // target still exists.
        while (plat::PumpQueue(0) > 0) {
        }
    }
}
