// The address book's files: the 96-byte site lists as they are read and written, SiteInfo.dat
// and the phone book converted byte for byte, and files that do not fit refused with the old
// file kept.
#include "source/center/connect/SiteListFile.h"

#include "source/center/common/AppUtil.h"
#include "source/center/connect/ConInfoBook.h"
#include "source/center/connect/tests/PhoneBookBytes.h"
#include "testing/ChildProcess.h"
#include "testing/NoticeRecorder.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

// A record of the older LAN list, laid out by hand: port, password, 30-byte address, 8-byte
// site ID, 50-byte name.
std::string SiteInfoBytes(uint16_t port, uint16_t password, const std::string& address, const std::string& id,
                          const std::string& name) {
    // The 92 bytes are 2 + 2 + 30 + 8 + 50, which puts the address at 4, the site ID at 34 and the
    // name at 42. A text shorter than its field leaves NULs behind it.
    std::string r(92, '\0');
    // The numbers are stored low byte first: 8080 is 0x1F90 and becomes 0x90, 0x1F.
    r[0] = static_cast<char>(port & 0xFF);
    r[1] = static_cast<char>(port >> 8);
    r[2] = static_cast<char>(password & 0xFF);
    r[3] = static_cast<char>(password >> 8);
    r.replace(4, address.size(), address);
    r.replace(34, id.size(), id);
    r.replace(42, name.size(), name);
    return r;
}

// An entry of a site list, laid out by hand.
std::string ItemBytes(uint16_t port, uint16_t password, const std::string& address, const std::string& id,
                      const std::string& name, int32_t kind) {
    std::string r = SiteInfoBytes(port, password, address, id, name);
    // The kind, 0 for a group and 1 for a site, brings the older 92-byte record to 96 bytes. It is
    // copied in the byte order of the machine.
    r.append(reinterpret_cast<const char*>(&kind), 4);
    return r;
}
// The group that heads every converted list; its port, password, address and ID are all zero
// bytes.
const std::string kServerGroup = ItemBytes(0, 0, "", "", "Server", 0);

fs::perms Permissions(const fs::path& path) {
    // The mask keeps the set-ID and sticky bits along with the nine access bits, so a comparison
    // with kOwnerOnly fails on any extra permission.
    return fs::status(path).permissions() & fs::perms::all;
}
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

class SiteListFileTest : public ::testing::Test {
protected:
    std::string Read(int kind) const { return TempStation::ReadFile(CSiteListFile::ListPath(kind)); }
    // A file of the data folder, whatever the spelling of the folder that was made first.
    static fs::path DataFile(const char* name) {
        return LocalFilePath(GetAppDirectory() + "\\Data\\" + name);
    }
    static std::string ReadData(const char* name) { return TempStation::ReadFile(DataFile(name)); }

    TempStation station;
};

TEST_F(SiteListFileTest, SiteInfoDatConvertsByteForByte) {
    // The address field carries bytes behind its text past the 16 that are taken; the name of the
    // second site fills its whole field with no NUL.
    std::string first = SiteInfoBytes(8080, 4321, "192.168.1.20", "1234567", "Lobby");
    // The address starts at 4 and its text takes 12 bytes, with the NUL at 12. The 17 bytes from
    // 13 to 29 fill the rest of the 30-byte field without changing the record's length.
    first.replace(4 + 13, 17, std::string(17, 'x'));
    const std::string second = SiteInfoBytes(9000, 65535, "10.0.0.1", "7654321", std::string(50, 'N'));
    station.WriteFile("Data/SiteInfo.dat", first + second);

    EXPECT_EQ(CSiteListFile::IsConverted(), 0);
    ASSERT_EQ(CSiteListFile::ConvertSiteLists(), 0);

    std::string lobby = ItemBytes(8080, 4321, "192.168.1.20", "1234567", "Lobby", 1);
    lobby.replace(4 + 13, 3, "xxx"); // bytes 13-15 of the address came along, 16-29 are zero
    // The name of 50 characters is cut to 49, so that the converted entry ends in a NUL. The
    // password 65535 is the largest that 16 bits hold and has to pass unchanged.
    const std::string full = ItemBytes(9000, 65535, "10.0.0.1", "7654321", std::string(49, 'N'), 1);
    EXPECT_EQ(Read(CSiteListFile::kLanList), kServerGroup + lobby + full);
    // The flag is the int32 1, stored low byte first.
    EXPECT_EQ(ReadData("cflist.dat"), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(CSiteListFile::IsConverted(), 1);
    EXPECT_EQ(Read(CSiteListFile::kDialList), kServerGroup) << "no phone book: the group alone";
    EXPECT_EQ(ReadData("SiteInfo.dat"), first + second) << "the older list stays as it was";
    EXPECT_EQ(Permissions(CSiteListFile::ListPath(CSiteListFile::kLanList)), kOwnerOnly);
    EXPECT_EQ(Permissions(CSiteListFile::ListPath(CSiteListFile::kDialList)), kOwnerOnly);
    EXPECT_EQ(Permissions(DataFile("conInfo.dbf")), kOwnerOnly) << "the empty book made";
}

TEST_F(SiteListFileTest, ASiteInfoDatThatIsNoListConvertsToTheGroupAlone) {
    struct Case {
        const char* what;
        std::optional<std::string> file;
    };
    // None of these sizes is a list: nothing at all, 0 bytes, 100 bytes, and 93 bytes, which is
    // one record of 92 and one more.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"100 bytes", std::string(100, 'A')},
        {"one record and a byte", SiteInfoBytes(1, 2, "a", "b", "c") + "!"},
    };
    for (const Case& c : cases) {
        // Clears the flag and the lists of the case before. In the first case nothing makes the
        // folder again here, so the conversion has to do it.
        fs::remove_all(station.Root() / "Data");
        if (c.file)
            station.WriteFile("Data/SiteInfo.dat", *c.file);
        // An older list that cannot be used is no failure: the result is 0 and the flag is set, so
        // the conversion counts as done.
        ASSERT_EQ(CSiteListFile::ConvertSiteLists(), 0) << c.what;
        EXPECT_EQ(Read(CSiteListFile::kLanList), kServerGroup) << c.what;
        EXPECT_EQ(CSiteListFile::IsConverted(), 1) << c.what;
        if (c.file) {
            EXPECT_EQ(ReadData("SiteInfo.dat"), *c.file) << c.what;
        }
    }
}

TEST_F(SiteListFileTest, AConversionThatCannotFinishMarksNothingAndKeepsTheOldList) {
    const std::string oldList = kServerGroup + ItemBytes(80, 1, "1.2.3.4", "OLD", "Old site", 1);
    station.WriteFile("Data/LSiteCInfo.dat", oldList);

    // SiteInfo.dat larger than any station keeps: refused before it is read.
    const fs::path siteInfo = station.WriteFile("Data/SiteInfo.dat", "");
    // The size is an exact multiple of 92, one record over the maximum, so the refusal can only
    // come from the count. Here the conversion fails, unlike for a file that is no list.
    fs::resize_file(siteInfo, (CSiteListFile::kMaxEntries + 1) * 92);
    EXPECT_EQ(CSiteListFile::ConvertSiteLists(), -1);
    EXPECT_EQ(CSiteListFile::IsConverted(), 0);
    EXPECT_EQ(Read(CSiteListFile::kLanList), oldList);

    // The LAN list cannot be written: the file system refuses to grow any file past 200 bytes.
    station.WriteFile("Data/SiteInfo.dat",
                      SiteInfoBytes(1, 2, "a", "A", "a") + SiteInfoBytes(3, 4, "b", "B", "b"));
    // The size limit and the ignored signal hold for a whole process, so they are set in a child,
    // where they cannot disturb the other tests. Left at its default, SIGXFSZ would end the child
    // at the first write past the limit; ignored, the write fails with an error that the code can
    // handle. The group and two sites need 288 bytes, well over 200.
    const int result = testing_support::RunInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        // The child answers 0 when the conversion failed as expected, 1 when it did not, and 2
        // when the limit could not be set, so the parent can tell a wrong result from a missing
        // setup.
        return CSiteListFile::ConvertSiteLists() == -1 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CSiteListFile::IsConverted(), 0) << "the conversion runs again at the next start";
    EXPECT_EQ(Read(CSiteListFile::kLanList), oldList);
    // The conversion stops at the LAN list, so the dial list is not begun.
    EXPECT_FALSE(fs::exists(DataFile("PSiteCInfo.dat")));
}

TEST_F(SiteListFileTest, ThePhoneBookConvertsInCodeOrderWithoutBlanks) {
    using namespace phone_book_bytes;
    // The records are out of order and the one marked '*' is deleted, though the header counts it
    // among its four. Blanks go from every text: "1 2" becomes "12", and both blanks in "North
    // Gate  Lot" are dropped.
    station.WriteFile("Data/conInfo.dbf", Header(4) + Record("300", "02 555 0300", "Main Street", "7") +
                                              Record("1 2", "0255 50100", "North Gate  Lot", "9157") +
                                              Record("250", "1", "Deleted", "1", '*') +
                                              Record("200", "", std::string(40, 'L'), "65535") + "\x1A");
    const std::string book = ReadData("conInfo.dbf");
    ASSERT_EQ(CSiteListFile::ConvertPhoneBook(), 0);
    // The entries come out as 12, 200, 300, with the phone number in the address field and port 0.
    // An empty phone number does not drop the site, and 40 characters of name fit the 50-byte
    // field.
    EXPECT_EQ(Read(CSiteListFile::kDialList), kServerGroup +
                                                  ItemBytes(0, 9157, "025550100", "12", "NorthGateLot", 1) +
                                                  ItemBytes(0, 65535, "", "200", std::string(40, 'L'), 1) +
                                                  ItemBytes(0, 7, "025550300", "300", "MainStreet", 1));
    EXPECT_EQ(ReadData("conInfo.dbf"), book) << "the book is only read";
}

TEST_F(SiteListFileTest, APhoneBookThatIsNoTableGivesTheGroupAloneAndANotice) {
    const std::string junk = "this is no dBase table at all, just text";
    station.WriteFile("Data/conInfo.dbf", junk);
    // The recorder has to exist before the conversion runs, or it would miss the notice.
    testing_support::NoticeRecorder notices;
    ASSERT_EQ(CSiteListFile::ConvertPhoneBook(), 0);
    EXPECT_EQ(Read(CSiteListFile::kDialList), kServerGroup);
    EXPECT_EQ(ReadData("conInfo.dbf"), junk) << "the unreadable book keeps its bytes";
    // An assertion, because the next line reads the first notice and must not run on an empty
    // list.
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_NE(notices.Notices()[0].text.find("conInfo.dbf"), std::string::npos);
}

TEST_F(SiteListFileTest, OnlyWholeListsOf96ByteEntriesAreRead) {
    const std::string group = ItemBytes(0, 0, "", "", "Group", 0);
    const std::string site = ItemBytes(8080, 1, "10.1.1.1", "1234567", "Lobby", 1);
    struct Case {
        std::string file;
        int result;
        size_t entries;
    };
    // The sizes are 0, 95, 96, 192, 193 and 191 bytes. Only 96 and 192 are whole entries; a file
    // with a partial entry is refused altogether, and its good entries are not returned.
    const Case cases[] = {
        {"", -1, 0},          {group.substr(0, 95), -1, 0}, {group, 0, 1},
        {group + site, 0, 2}, {group + site + "x", -1, 0},  {group + site.substr(0, 95), -1, 0},
    };
    for (const Case& c : cases) {
        station.WriteFile("Data/LSiteCInfo.dat", c.file);
        // The list starts with an entry in it, so the counts below show that a read replaces the
        // old content and that a failed read leaves the list empty.
        CSiteItemList list{CSiteListFile::MakeGroup("left over")};
        EXPECT_EQ(CSiteListFile::ReadList(CSiteListFile::kLanList, list), c.result) << c.file.size();
        EXPECT_EQ(list.size(), c.entries) << c.file.size();
        EXPECT_EQ(Read(CSiteListFile::kLanList), c.file) << "reading never changes the file";
    }
    CSiteItemList list;
    fs::remove(CSiteListFile::ListPath(CSiteListFile::kLanList));
    EXPECT_EQ(CSiteListFile::ReadList(CSiteListFile::kLanList, list), -1) << "missing";

    station.WriteFile("Data/LSiteCInfo.dat", group + site);
    // This read leaves two entries in the list, which the refused read at the end of the test must
    // clear.
    ASSERT_EQ(CSiteListFile::ReadList(CSiteListFile::kLanList, list), 0);
    EXPECT_EQ(CSiteListFile::Text(list[1].SiteInfo.szSiteID), "1234567");
    EXPECT_EQ(CSiteListFile::Text(list[1].SiteInfo.szSiteName), "Lobby");
    EXPECT_EQ(list[1].SiteInfo.wPort, 8080);
    EXPECT_EQ(list[1].nKind, 1);

    // A list longer than any station keeps is refused before it is read.
    const fs::path big = CSiteListFile::ListPath(CSiteListFile::kLanList);
    fs::resize_file(big, (CSiteListFile::kMaxEntries + 1) * 96);
    EXPECT_EQ(CSiteListFile::ReadList(CSiteListFile::kLanList, list), -1);
    EXPECT_TRUE(list.empty());
}

TEST_F(SiteListFileTest, ListsAreWrittenWholeAndAFailedWriteKeepsTheOldFile) {
    // Two groups and two sites in mixed order. The ID "ABCDEFGH" fills its 8-byte field, so one
    // character has to give way to the NUL.
    CSiteItemList list{
        CSiteListFile::MakeGroup("Server"), CSiteListFile::MakeSite("1234567", "Lobby", "10.1.1.1", 8080, 77),
        CSiteListFile::MakeGroup("East"), CSiteListFile::MakeSite("ABCDEFGH", "Dock", "10.1.1.2", 8081, 78)};
    ASSERT_EQ(CSiteListFile::WriteList(list, CSiteListFile::kDialList), 0);
    const std::string written = kServerGroup + ItemBytes(8080, 77, "10.1.1.1", "1234567", "Lobby", 1) +
                                ItemBytes(0, 0, "", "", "East", 0) +
                                ItemBytes(8081, 78, "10.1.1.2", "ABCDEFG", "Dock", 1);
    EXPECT_EQ(Read(CSiteListFile::kDialList), written) << "an eight-character ID is cut to seven";
    EXPECT_EQ(Permissions(CSiteListFile::ListPath(CSiteListFile::kDialList)), kOwnerOnly);

    // The older format has no kind, so it cannot hold groups. The four entries give two records of
    // 92 bytes.
    ASSERT_EQ(CSiteListFile::WriteSiteInfoFile(list), 0);
    EXPECT_EQ(ReadData("SiteInfo.dat"), SiteInfoBytes(8080, 77, "10.1.1.1", "1234567", "Lobby") +
                                            SiteInfoBytes(8081, 78, "10.1.1.2", "ABCDEFG", "Dock"))
        << "the sites alone";
    EXPECT_EQ(Permissions(DataFile("SiteInfo.dat")), kOwnerOnly);

    // Brings the list to 14 entries, 1344 bytes, and its sites to 12 records, 1104 bytes. Both
    // writes then pass the limit of 500 bytes set below, while the files already on disk, 384 and
    // 184 bytes, stay under it.
    for (int n = 0; n < 10; ++n)
        list.push_back(CSiteListFile::MakeSite("S" + std::to_string(n), "More", "10.2.2.2", 80, 1));
    const int result = testing_support::RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{500, 500};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        // Both writers have to fail for the child to answer 0. The parent then checks the files,
        // which the child shares with it.
        return CSiteListFile::WriteList(list, CSiteListFile::kDialList) == -1 &&
                       CSiteListFile::WriteSiteInfoFile(list) == -1
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(CSiteListFile::kDialList), written);
    EXPECT_EQ(ReadData("SiteInfo.dat").size(), 2u * 92);
}

TEST_F(SiteListFileTest, TheConvertedFlagIsTheFilesFirstInt32) {
    struct Case {
        std::optional<std::string> file;
        int value;
    };
    // Three bytes are too few for an int32 and read as 0. In the last case the second number, 5,
    // is ignored, and the first comes back as it is, 2 and not merely 1 for true.
    const Case cases[] = {
        {std::nullopt, 0},
        {std::string("\x01\0\0", 3), 0},
        {std::string("\x01\0\0\0", 4), 1},
        {std::string("\x02\0\0\0\x05\0\0\0", 8), 2},
    };
    for (const Case& c : cases) {
        // Removing a file that is not there is no error, so this also serves the first case, and
        // no flag is carried from one case to the next.
        fs::remove(DataFile("cflist.dat"));
        if (c.file)
            station.WriteFile("Data/cflist.dat", *c.file);
        EXPECT_EQ(CSiteListFile::IsConverted(), c.value);
    }
}

} // namespace
