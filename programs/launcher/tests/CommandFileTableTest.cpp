// Command files as other software writes them, good and bad, each run through pexil against a
// listener that stands in for the client's command port.
#include "programs/launcher/CommandFile.h"
#include "programs/launcher/ExitCodes.h"
#include "programs/launcher/Pexil.h"
#include "programs/launcher/tests/CommandListener.h"
#include "testing/NoticeRecorder.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using testing_support::NoticeRecorder;

constexpr int kReceiveTimeoutMs = 5000;
// With a site text of three characters the line has 26, the shortest one taken: "abc" passes and
// "ab", at 25, is refused.
const std::string kTail = " 2006.05.12 21:12:54 01"; // the 23-character tail after the site text
// What kTail becomes in a command, 34 characters up to where the site text is appended.
const std::string kTailCommand = "fdip,2006,05,12,21,12,54,01,000,a,";

// Folder puts a directory at the file's own path, so the path exists but gives no command. NoFile
// creates nothing; for both, bytes is unused.
enum class Input { File, NoFile, Folder };

struct FileCase {
    std::string name;
    Input input;
    std::string bytes; // the file's content
    int exitCode;
    std::string sent; // the exact text the client gets; empty: nothing reaches it
};

std::vector<FileCase> Cases() {
    const std::string site101(101, 'S');
    const std::string site102(102, 'S');
    // The limits are tried from both sides. A site text of 101 characters makes a command of 34 +
    // 101 = 135, the longest sent; 102 is refused. In TextPastTheLineLimit the trimmed line has
    // only 110 characters, but its text ends at 30 + 87 + 23 = 140, so leading blanks count
    // towards the line limit while trailing ones do not. The lines with a NUL need the s suffix,
    // since a plain literal would be cut at the NUL when it becomes a std::string.
    return {
        {"LineOfTheManual", Input::File, "ST01 2006.05.12 21:12:54 01", pexil::kExitOk,
         "fdip,2006,05,12,21,12,54,01,000,a,ST01"},
        {"OnlyTheFirstLineCounts", Input::File,
         "ST01 2006.05.12 21:12:54 01\r\nST02 2007.01.01 00:00:00 02\r\n", pexil::kExitOk,
         kTailCommand + "ST01"},
        {"TrimmedAtBothEnds", Input::File, " \t ST01 2006.05.12 21:12:54 01 \t\v\f\r\n", pexil::kExitOk,
         kTailCommand + "ST01"},
        {"AddressAndOtherSeparators", Input::File, "192.168.10.200 2007-11-30 08:05:09 16\n", pexil::kExitOk,
         "fdip,2007,11,30,08,05,09,16,000,a,192.168.10.200"},
        {"SiteTextWithBlanks", Input::File, "Main Gate" + kTail, pexil::kExitOk, kTailCommand + "Main Gate"},
        {"ShortestLine", Input::File, "abc" + kTail, pexil::kExitOk, kTailCommand + "abc"},
        {"FieldsPassedUnchecked", Input::File, "XYZ#abcd#ef#gh#ij#kl#mn#op", pexil::kExitOk,
         "fdip,abcd,ef,gh,ij,kl,mn,op,000,a,XYZ"},
        {"BytesPassedAsTheyStand", Input::File, "Caf\xe9" + kTail, pexil::kExitOk, kTailCommand + "Caf\xe9"},
        {"LongestSiteText", Input::File, site101 + kTail + "\n", pexil::kExitOk, kTailCommand + site101},
        {"BlanksPastTheLineLimit", Input::File, "ST01" + kTail + std::string(150, ' ') + "\n", pexil::kExitOk,
         kTailCommand + "ST01"},
        {"SiteTextTooLongForTheClient", Input::File, site102 + kTail, pexil::kExitCommandTooLong, ""},
        {"TextPastTheLineLimit", Input::File, std::string(30, ' ') + std::string(87, 'S') + kTail,
         pexil::kExitCommandTooLong, ""},
        {"OneCharacterShort", Input::File, "ab" + kTail, pexil::kExitLineTooShort, ""},
        {"EmptyFile", Input::File, "", pexil::kExitLineTooShort, ""},
        {"BlanksOnly", Input::File, "   \t\r\n", pexil::kExitLineTooShort, ""},
        {"EmptyFirstLine", Input::File, "\nST01" + kTail, pexil::kExitLineTooShort, ""},
        {"NulInTheLine", Input::File, "ST01 2006.05.12\0 21:12:54 01"s, pexil::kExitBadLine, ""},
        {"NulAfterTheLineLimit", Input::File, "ST01" + kTail + std::string(120, ' ') + "\0"s,
         pexil::kExitBadLine, ""},
        {"NoFile", Input::NoFile, "", pexil::kExitNoCommandFile, ""},
        {"FolderInsteadOfFile", Input::Folder, "", pexil::kExitNoCommandFile, ""},
    };
}

class CommandFileTable : public ::testing::TestWithParam<FileCase> {};

TEST_P(CommandFileTable, SendsExactlyTheCommandOrRefuses) {
    const FileCase& c = GetParam();
    testing_support::TempStation station;
    NoticeRecorder notices;
    const std::filesystem::path file = station.Root() / "drives/c/dvrcmd/PEXIL.DAT";
    if (c.input == Input::File)
        station.WriteFile("drives/c/dvrcmd/PEXIL.DAT", c.bytes);
    else if (c.input == Input::Folder)
        std::filesystem::create_directories(file);

    // The port listens before the run begins, so the first try connects and a good file needs
    // neither a client start nor a wait.
    CommandListener listener;
    ASSERT_TRUE(listener.IsBound());
    ASSERT_TRUE(listener.Listen());
    std::vector<uint32_t> waits;
    // The test creates no program at this path, so a run that missed the listener would have no
    // client there to start. The waits are recorded instead of slept.
    pexil::Pexil run({file, station.Root() / "no-client/dizude", listener.Port()},
                     [&waits](uint32_t ms) { waits.push_back(ms); });

    EXPECT_EQ(run.Run(), c.exitCode);
    if (c.sent.empty()) {
        // This can be asked without waiting: the listener queues a text before it closes the
        // connection, and a sender waits for that close, so a command sent by mistake would
        // already be in the queue.
        EXPECT_FALSE(listener.HasPendingConnection());
        // A fatal check, because the next line reads the first error and must not run on an empty
        // list.
        ASSERT_EQ(notices.Errors().size(), 1u);
        EXPECT_NE(notices.Errors()[0].find(file.string()), std::string::npos) << notices.Errors()[0];
    } else {
        // The whole text is compared, so a stray terminator or a blank left untrimmed fails the
        // case.
        EXPECT_EQ(listener.ReceiveOne(kReceiveTimeoutMs), std::optional<std::string>(c.sent));
        EXPECT_LE(c.sent.size(), pexil::CommandFile::kLongestCommand);
        EXPECT_TRUE(notices.Errors().empty());
    }
    // The client answered or the file was refused: nothing is started and nobody waits.
    EXPECT_FALSE(run.StartedClient().has_value());
    EXPECT_TRUE(waits.empty());
}

// The case's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pexil, CommandFileTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

} // namespace
