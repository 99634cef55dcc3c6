// The phone-book functions over Data\conInfo.dbf: the walk in CODE order with its bounded copies,
// add and delete as whole-file writes, and a book that is no table read as empty and never
// written over.
#include "source/center/connect/ConInfoBook.h"

#include "platform/base/Clock.h"
#include "source/center/connect/tests/PhoneBookBytes.h"
#include "testing/NoticeRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace phone_book_bytes;

// Each test gets its own station folder, a stopped clock and the UTC zone. The table header
// carries the date of its last write, so without these the whole-file comparisons with Header and
// Record would change from day to day.
class ConInfoBookTest : public ::testing::Test {
protected:
    // The instant is noon UTC, which in the fixture's zone is the day the expected headers are
    // built with.
    void SetUp() override {
        // The header's date of every write: 2024-03-05.
        plat::manual_clock::Enable(0,
                                   std::chrono::system_clock::time_point(std::chrono::seconds(1709640000)));
    }
    // The open table and its position outlive a single call, since Open, GoTop, Skip and GetRecord
    // pass no handle between them. Closing here also covers a test that an ASSERT ended half way,
    // and it comes before the station member goes away.
    void TearDown() override {
        ConInfoClose();
        plat::manual_clock::Disable();
    }
    std::filesystem::path File() const { return station.Root() / "Data" / "conInfo.dbf"; }
    std::string Bytes() const { return testing_support::TempStation::ReadFile(File()); }
    void Write(const std::string& bytes) const { station.WriteFile("Data/conInfo.dbf", bytes); }

    testing_support::ScopedTimeZone zone{"UTC0"};
    testing_support::TempStation station;
};

// Asking for the count is enough to create the file: a header for no records and the end byte
// 0x1A. The permissions are compared for equality, so any bit for the group or for others fails
// the test.
TEST_F(ConInfoBookTest, AMissingBookIsMadeEmptyForItsOwnerOnly) {
    EXPECT_EQ(ConInfoCount(), 0);
    EXPECT_EQ(Bytes(), Header(0) + "\x1A");
    EXPECT_EQ(std::filesystem::status(File()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ConInfoBookTest, AWalkGoesInCodeOrderAndCopiesNoMoreThanTheBuffersTake) {
    // A book of another maker's with a CODE of 60 characters: the copies stay within 27.
    const std::string longCode = std::string(30, 'Z') + "tail";
    // The records are stored out of order, the Z code before AAA, so a walk in file order would
    // fail. The header says 3, but the record marked '*' is left out of the count and of the walk,
    // although its code B would sort between the other two.
    Write(Header(3, 60) + Record(longCode, "555 2", "Second", "22", ' ', 60) +
          Record("AAA", "555 1", "First name", "11", ' ', 60) + Record("B", "x", "gone", "3", '*', 60) +
          "\x1A");
    ASSERT_EQ(ConInfoInit(), 1);
    ASSERT_EQ(ConInfoOpen(), 1);
    EXPECT_EQ(ConInfoRecordCount(), 2) << "a deleted record is not counted";
    ASSERT_EQ(ConInfoGoTop(), 0);

    char code[28];
    char phone[80];
    char name[160];
    // The buffer starts without a terminator, so the string comparison below holds only if the
    // copy writes its own. 27 characters and the terminator fill the 28 bytes exactly.
    std::memset(code, '#', sizeof code);
    int password = -1;
    ASSERT_EQ(ConInfoGetRecord(code, phone, name, &password), 1);
    EXPECT_EQ(std::string(code), Padded("AAA", 27)) << "blank-padded as stored, cut to 27";
    EXPECT_EQ(std::string(phone), Padded("555 1", 20));
    EXPECT_EQ(std::string(name), Padded("First name", 40));
    EXPECT_EQ(password, 11);
    ASSERT_EQ(ConInfoSkip(), 0);
    // The stored code is thirty Z and "tail"; the copy keeps the first 27 characters, so neither
    // the last three Z nor the tail arrive.
    ASSERT_EQ(ConInfoGetRecord(code, phone, name, &password), 1);
    EXPECT_EQ(std::string(code), std::string(27, 'Z'));
    EXPECT_EQ(password, 22);
    EXPECT_NE(ConInfoSkip(), 0) << "past the last";
    // With no current record the call answers 0 and empties the code, so the Z code of the record
    // before is not left to be taken for a new one.
    EXPECT_EQ(ConInfoGetRecord(code, phone, name, &password), 0);
    EXPECT_EQ(std::string(code), "");
    ConInfoClose();
    EXPECT_EQ(ConInfoRecordCount(), 0) << "nothing is open after the close";
}

TEST_F(ConInfoBookTest, AddReplacesTheRecordOfItsCodeAndDeleteRemovesIt) {
    Write(Header(2) + Record("200", "555 2", "Two", "2") + Record("100", "555 1", "One", "1") + "\x1A");
    // Code 200 stands first in the file. Replacing it drops that record and appends the new one,
    // so 100 moves to the front while the header's count stays 2.
    ASSERT_EQ(ConInfoAdd("200", "555 9999", "Two again", 9157), 1);
    EXPECT_EQ(Bytes(), Header(2) + Record("100", "555 1", "One", "1") +
                           Record("200", "555 9999", "Two again", "9157") + "\x1A")
        << "one record of the code, with the new values, appended";

    // The buffer is both input and output: it carries the code in and the phone number out, so it
    // must have room for the 20 characters of the phone field and a terminator.
    char code[28] = "200";
    char name[160] = {};
    int password = 0;
    EXPECT_EQ(ConInfoFind(code, nullptr, name, &password), 0);
    EXPECT_EQ(std::string(code), Padded("555 9999", 20)) << "the phone number over the code";
    EXPECT_EQ(std::string(name), Padded("Two again", 40));
    EXPECT_EQ(password, 9157);
    // A failed search leaves the caller's code in the buffer, and the answer differs from 0.
    char missing[28] = "999";
    EXPECT_NE(ConInfoFind(missing, nullptr, name, &password), 0);
    EXPECT_EQ(std::string(missing), "999");

    // The write time is kept beside the bytes because a rewrite with equal content would pass the
    // comparison of bytes alone.
    const std::string before = Bytes();
    const auto stamp = std::filesystem::last_write_time(File());
    EXPECT_EQ(ConInfoDelete("999"), 0);
    EXPECT_EQ(ConInfoDelete("10"), 0) << "a code matches whole";
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(std::filesystem::last_write_time(File()), stamp) << "nothing was written";

    // The record is taken out of the file rather than marked '*', and the header's count falls to
    // 1.
    EXPECT_EQ(ConInfoDelete("100"), 1);
    EXPECT_EQ(Bytes(), Header(1) + Record("200", "555 9999", "Two again", "9157") + "\x1A");
    EXPECT_EQ(ConInfoCount(), 1);
    EXPECT_EQ(ConInfoAdd("300", "1", "Three", 123456), 0) << "a password of six digits does not fit";
    EXPECT_EQ(ConInfoCount(), 1);
}

TEST_F(ConInfoBookTest, ABookThatIsNoTableReadsEmptyAndIsNeverWrittenOver) {
    // The three cases are a text with no table header, a header that promises five records where
    // one follows, and a table whose first field name, at byte 32, is overwritten by another of
    // the same length, so that only the name is wrong.
    const std::string cases[] = {
        "not a table", Header(5) + Record("1", "2", "3", "4") + "\x1A", // more records than the file holds
        Header(1).replace(32, 4, std::string("NONE", 4)) + Record("1", "2", "3", "4"), // no CODE field
    };
    for (const std::string& bytes : cases) {
        Write(bytes);
        // A recorder for each case keeps the notices of one case from satisfying the check of the
        // next.
        testing_support::NoticeRecorder notices;
        ConInfoInit();
        EXPECT_EQ(ConInfoOpen(), 0);
        EXPECT_EQ(ConInfoRecordCount(), 0);
        // GoTop answers 1 when it has no record to stand on, against 0 in the walk above.
        EXPECT_EQ(ConInfoGoTop(), 1);
        ConInfoClose();
        EXPECT_EQ(ConInfoAdd("1", "2", "3", 4), 0);
        EXPECT_EQ(ConInfoDelete("1"), 0);
        EXPECT_EQ(ConInfoCount(), 0);
        // Both the add and the delete have been refused by now, so this shows that neither
        // replaced the file with a fresh table.
        EXPECT_EQ(Bytes(), bytes);
        EXPECT_FALSE(notices.Notices().empty());
        for (const auto& notice : notices.Notices())
            EXPECT_NE(notice.text.find("conInfo.dbf"), std::string::npos) << notice.text;
    }
}

} // namespace
