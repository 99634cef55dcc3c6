// The dBase III table: the bytes it writes, the tables it reads, the headers it refuses, and a
// failed save that leaves the old file.
#include "platform/db/DbfTable.h"

#include "platform/base/Clock.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using plat::db::DbfField;
using plat::db::DbfTable;

namespace {

// The four columns of the station's phone book.
const std::vector<DbfField> kBookFields = {
    {"CODE", 'C', 7, 0},
    {"PHONE", 'C', 20, 0},
    {"NAME", 'C', 40, 0},
    {"PASSWORD", 'N', 5, 0},
};

// A field descriptor as the format lays it out, written here by hand.
std::string Descriptor(const std::string& name, char type, int length, int decimals) {
    // The zero fill matters: it ends the name inside its 11 bytes and clears the bytes not set
    // below. The type sits at offset 11, the width at 16 and the decimals at 17.
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(length);
    d[17] = static_cast<char>(decimals);
    return d;
}

// The header of a phone book of count records, dated 2024-03-05.
std::string BookHeader(uint32_t count) {
    // Multi-byte numbers are little-endian. Only the low two bytes of the count are written, so
    // this helper serves counts up to 65535; 5 becomes 05 00 00 00. The header length 161 fits in
    // the byte at 8 and leaves the one at 9 zero.
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 124; // 2024
    h[2] = 3;
    h[3] = 5;
    h[4] = static_cast<char>(count & 0xFF);
    h[5] = static_cast<char>((count >> 8) & 0xFF);
    h[8] = static_cast<char>(161); // 32 + 4 x 32 + 1
    h[10] = 73;                    // 1 + 7 + 20 + 40 + 5
    h += Descriptor("CODE", 'C', 7, 0) + Descriptor("PHONE", 'C', 20, 0) + Descriptor("NAME", 'C', 40, 0) +
         Descriptor("PASSWORD", 'N', 5, 0);
    h.push_back('\x0D');
    return h;
}

// The text must not be longer than width, or the unsigned subtraction wraps round and the string
// constructor throws.
std::string Padded(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// Builds the 73 bytes of one record. Text is padded behind, while the number is padded in front,
// as SetInteger stores it: "9157" becomes " 9157". The same limit on length holds for the password
// as in Padded.
std::string BookRecord(const std::string& code, const std::string& phone, const std::string& name,
                       const std::string& password, char flag = ' ') {
    return std::string(1, flag) + Padded(code, 7) + Padded(phone, 20) + Padded(name, 40) +
           std::string(5 - password.size(), ' ') + password;
}

class DbfTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Noon UTC on 2024-03-05: the header's date whatever the zone.
        plat::manual_clock::Enable(0,
                                   std::chrono::system_clock::time_point(std::chrono::seconds(1709640000)));
    }
    // The manual clock lives outside the fixture, so it would stay in force for later tests if it
    // were not switched off here.
    void TearDown() override { plat::manual_clock::Disable(); }

    std::filesystem::path File() const { return station.Root() / "conInfo.dbf"; }
    std::string Bytes() const { return testing_support::TempStation::ReadFile(File()); }
    void Write(const std::string& bytes) const { station.WriteFile("conInfo.dbf", bytes); }

    testing_support::ScopedTimeZone zone{"UTC0"};
    testing_support::TempStation station;
    DbfTable table;
};

// Compares whole files with images built by hand, so a wrong offset, padding or date in the
// table's writer shows up as a difference. The second half deletes record 0 and packs: record 1
// moves to the front, the count drops back to 1, and the phone and name never set must still be
// the blanks AppendBlank gave them.
TEST_F(DbfTableTest, CreateAppendAndSaveWriteTheFormatsBytes) {
    ASSERT_EQ(table.Create(File(), kBookFields, 0600), plat::db::kDbfOk);
    EXPECT_EQ(Bytes(), BookHeader(0) + "\x1A") << "an empty table: header, descriptors, end marks";
    EXPECT_EQ(std::filesystem::status(File()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const int record = table.AppendBlank();
    ASSERT_EQ(record, 0);
    EXPECT_EQ(table.SetText(0, 0, "1234567"), 0);
    EXPECT_EQ(table.SetText(0, 1, "02 555 0100"), 0);
    EXPECT_EQ(table.SetText(0, 2, std::string(45, 'N')), 0) << "cut to the width";
    EXPECT_EQ(table.SetInteger(0, 3, 9157), 0);
    EXPECT_EQ(table.SetInteger(0, 3, 123456), plat::db::kDbfBadArgument) << "six digits do not fit five";
    EXPECT_EQ(table.GetInteger(0, 3), 9157) << "a refused number leaves the old one";
    ASSERT_EQ(table.Save(0600), 0);
    EXPECT_EQ(Bytes(),
              BookHeader(1) + BookRecord("1234567", "02 555 0100", std::string(40, 'N'), "9157") + "\x1A");

    table.AppendBlank();
    table.SetText(1, 0, "77");
    table.SetInteger(1, 3, -12);
    table.Delete(0);
    table.Pack();
    ASSERT_EQ(table.Save(0600), 0);
    EXPECT_EQ(Bytes(), BookHeader(1) + BookRecord("77", "", "", "-12") + "\x1A");
}

// Codes compare as stored, blanks included. A blank sorts below '0', so "100    " comes before
// "1000   ", and "300    " is last: records 1 and 3, then 4, then 0, with the deleted record 2
// left out. The password "  1 " gets one more blank in front, which gives the number blanks on
// both sides.
TEST_F(DbfTableTest, ReadsATableAndOrdersItByAField) {
    Write(BookHeader(5) + BookRecord("300", "555-3", "Third", "3") +
          BookRecord("100", "555-1", "First", "  1 ") + BookRecord("200", "555-2", "Gone", "9", '*') +
          BookRecord("100", "555-1b", "Second first", "") + BookRecord("1000", "555-4", "Longer", "65535") +
          "\x1A");
    ASSERT_EQ(table.Open(File()), 0) << table.LastError();
    EXPECT_EQ(table.GetRecordCount(), 5u);
    EXPECT_EQ(table.FindField("code"), 0);
    EXPECT_EQ(table.FindField("Password"), 3);
    EXPECT_EQ(table.FindField("MISSING"), -1);
    EXPECT_EQ(table.GetText(1, 2), Padded("First", 40)) << "as stored, blank-padded";
    EXPECT_EQ(table.GetInteger(1, 3), 1);
    EXPECT_EQ(table.GetInteger(3, 3), 0) << "a blank number";
    EXPECT_EQ(table.GetInteger(4, 3), 65535);
    EXPECT_TRUE(table.IsDeleted(2));
    EXPECT_EQ(table.GetText(9, 0), "") << "outside the table";

    // Deleted records are left out; equal codes keep their record order.
    EXPECT_EQ(table.SortedOrder(0), (std::vector<size_t>{1, 3, 4, 0}));
    // Records 1 and 3 both hold this code; the earlier one wins because equal values keep their
    // record order.
    EXPECT_EQ(table.Seek(0, "100"), 1);
    EXPECT_EQ(table.Seek(0, "1000   "), 4);
    EXPECT_EQ(table.Seek(0, "10"), -1) << "a code matches whole, not by its start";
    EXPECT_EQ(table.Seek(0, "200"), -1) << "a deleted record is not found";
    // The book has fields 0 to 3, so 7 lies outside the table.
    EXPECT_EQ(table.Seek(7, "100"), -1);
}

TEST_F(DbfTableTest, HeadersThatDoNotAddUpAreRefusedAndTheFileKept) {
    const std::string good = BookHeader(1) + BookRecord("1", "2", "3", "4") + "\x1A";
    // Works on a copy of good, so a case differs from a valid table in one byte and its refusal
    // can be put down to that byte.
    const auto with = [&](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The good table is 161 + 73 + 1 = 235 bytes. 0x7F at offset 9 claims a header of 0x7FA1 =
    // 32673 bytes; 40 at offset 8 is less than the 65 that one field needs. Two records would need
    // 161 + 146 bytes. 0x7F at offset 7 claims over two thousand million records, whose total size
    // overflows 32 bits. Offset 160 holds the 0x0D that ends the descriptors.
    const Case cases[] = {
        {"empty file", ""},
        {"short header", good.substr(0, 20)},
        {"not dBase III", with(0, 0x30)},
        {"header length past the file", with(9, 0x7F)},
        {"header length below one field", with(8, 40)},
        {"record count past the file", with(4, 2)},
        {"huge record count", with(7, '\x7F')},
        {"record length differs from the fields", with(10, 74)},
        {"field without width", with(32 + 16, 0)},
        {"field of unknown type", with(32 + 11, 'X')},
        {"field without name", with(32, 0)},
        {"descriptors without end mark", with(160, ' ')},
        {"records cut short", good.substr(0, 161 + 40)},
    };
    // One table object serves all the cases, so nothing of a refused file may remain in it: it
    // must be closed, with no records and a reason set.
    for (const Case& c : cases) {
        Write(c.bytes);
        EXPECT_EQ(table.Open(File()), plat::db::kDbfBadFile) << c.what;
        EXPECT_FALSE(table.LastError().empty()) << c.what;
        EXPECT_FALSE(table.IsOpen()) << c.what;
        EXPECT_EQ(table.GetRecordCount(), 0u) << c.what;
        EXPECT_EQ(Bytes(), c.bytes) << c.what << ": reading never writes";
    }
    std::filesystem::remove(File());
    EXPECT_EQ(table.Open(File()), plat::db::kDbfMissing);
    // Shows that the refusals came from the changed bytes, and that the same object can still open
    // a valid table after them.
    Write(good);
    EXPECT_EQ(table.Open(File()), plat::db::kDbfOk) << "the unchanged table reads";
}

TEST_F(DbfTableTest, AFailedSaveKeepsTheOldFile) {
    const std::string old = BookHeader(1) + BookRecord("1", "2", "3", "4") + "\x1A";
    Write(old);
    ASSERT_EQ(table.Open(File()), 0);
    // Twenty more records bring the table to 161 + 21 x 73 + 1 = 1695 bytes, well past the
    // 500-byte limit set below, while the old file of 235 bytes lies under it.
    for (int n = 0; n < 20; ++n)
        table.SetText(static_cast<size_t>(table.AppendBlank()), 2, "a record that makes the table grow");
    // The limit and the ignored signal apply to a whole process, and a lowered hard limit cannot
    // be raised again without privilege, so they are set in a child. It answers 0 when Save
    // reports kDbfIoError, 1 when it does not, and 2 when the limit could not be set.
    const int result = testing_support::RunInChild([this] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{500, 500};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        return table.Save(0600) == plat::db::kDbfIoError ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Bytes(), old);
    // The old table should be the one regular file directly under the station's root; a leftover
    // beside it would raise the count.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(station.Root()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

} // namespace
