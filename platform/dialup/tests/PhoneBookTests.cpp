// The station's phone book: entries kept by name, written whole and owner-only.
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/PhoneBook.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace plat::dialup;

namespace {

// The options are not set here, so they keep Entry's own default until a test changes them.
Entry MakeEntry(const char* name, const char* number) {
    Entry entry;
    entry.name = name;
    entry.deviceType = kDeviceTypeModem;
    entry.deviceName = "/dev/ttyUSB0";
    entry.localPhoneNumber = number;
    entry.netProtocols = kNetProtocolIp;
    entry.framingProtocol = kFramingPpp;
    return entry;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own station and no
// entries from another one.
struct PhoneBookTest : ::testing::Test {
    testing_support::TempStation station;
};

} // namespace

TEST_F(PhoneBookTest, AnEntryIsMadeOnceAndReadBackByAnyCase) {
    Entry none;
    EXPECT_EQ(GetEntry("V Network", none), kErrorCannotFindEntry);
    ASSERT_EQ(CreateEntry(MakeEntry("V Network", "111")), kOk);
    // A second create changes nothing, whatever it carries.
    EXPECT_EQ(CreateEntry(MakeEntry("v network", "222")), kErrorAlreadyExists);
    Entry read;
    ASSERT_EQ(GetEntry("V NETWORK", read), kOk);
    EXPECT_EQ(read.name, "V Network");
    EXPECT_EQ(read.localPhoneNumber, "111");
    EXPECT_EQ(read.deviceName, "/dev/ttyUSB0");
    EXPECT_EQ(read.netProtocols, kNetProtocolIp);
    EXPECT_EQ(read.framingProtocol, kFramingPpp);

    // The entry that was read is changed and stored as a whole. Creating "Other" afterwards writes
    // the book again, so the options found below have also survived a write made for another
    // entry.
    read.options = 0x4E18;
    ASSERT_EQ(SetEntry(read), kOk);
    ASSERT_EQ(CreateEntry(MakeEntry("Other", "333")), kOk);
    Entry again;
    ASSERT_EQ(GetEntry("v network", again), kOk);
    EXPECT_EQ(again.options, 0x4E18u);
    EXPECT_EQ(GetEntry("Missing", again), kErrorCannotFindEntry);

    // The mask leaves out the file type bits of st_mode; what remains must be read and write for
    // the owner alone.
    struct stat st {};
    ASSERT_EQ(::stat(DefaultPhoneBook().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The book is text with [name] headers and key=value lines. A "]" would close the header early,
// and the number "1\n[Other]" would begin a second entry. An overlong value is refused here,
// whereas Parse cuts one down.
TEST_F(PhoneBookTest, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    EXPECT_EQ(CreateEntry(MakeEntry("Bad]Name", "1")), kErrorInvalidParameter);
    EXPECT_EQ(CreateEntry(MakeEntry("", "1")), kErrorInvalidParameter);
    EXPECT_EQ(CreateEntry(MakeEntry("Name", "1\n[Other]")), kErrorInvalidParameter);
    EXPECT_EQ(SetEntry(MakeEntry("Name", std::string(300, '1').c_str())), kErrorInvalidParameter);
    Entry read;
    // Neither refused call for "Name" may leave part of an entry behind.
    EXPECT_EQ(GetEntry("Name", read), kErrorCannotFindEntry);
}

TEST_F(PhoneBookTest, AFolderThatCannotHoldTheBookFailsTheWrite) {
    // A plain file where the phone book's folder belongs.
    station.WriteFile("dialup", "not a folder");
    EXPECT_EQ(CreateEntry(MakeEntry("V Network", "1")), kErrorCannotWritePhoneBook);
    EXPECT_EQ(SetEntry(MakeEntry("V Network", "1")), kErrorCannotWritePhoneBook);
}

TEST_F(PhoneBookTest, ParsingKeepsToItsBounds) {
    // Lines before the first header belong to no entry and are dropped, as are a line without "="
    // and the empty header "[]". Spaces around a value are trimmed, so " 12 " reads as "12"; 0x10
    // reads as hexadecimal, and a value that is no number becomes 0.
    std::string text = "garbage before any entry\nDeviceName=/dev/x\n[A]\nPhoneNumber= 12 \nOptions=0x10\n"
                       "no equals sign\n[]\n[B]\nNetProtocols=notanumber\n";
    std::vector<Entry> entries = PhoneBook::Parse(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[0].localPhoneNumber, "12");
    EXPECT_EQ(entries[0].options, 0x10u);
    EXPECT_EQ(entries[1].netProtocols, 0u);

    std::string many;
    // Both limits are passed at once: entries beyond kMaxEntries are dropped, and each
    // 400-character name of a device is cut to kMaxValue.
    for (int i = 0; i < 300; ++i)
        many += "[E" + std::to_string(i) + "]\nDeviceName=" + std::string(400, 'x') + "\n";
    entries = PhoneBook::Parse(many);
    ASSERT_EQ(entries.size(), PhoneBook::kMaxEntries);
    EXPECT_EQ(entries[0].deviceName.size(), PhoneBook::kMaxValue);
    // What is formatted reads back the same.
    EXPECT_EQ(PhoneBook::Parse(PhoneBook::Format({MakeEntry("X", "9")}))[0].localPhoneNumber, "9");
}

TEST_F(PhoneBookTest, AFullBookTakesNoNewEntryButStillChangesOne) {
    std::vector<Entry> full;
    for (size_t i = 0; i < PhoneBook::kMaxEntries; ++i)
        full.push_back(MakeEntry(("E" + std::to_string(i)).c_str(), "1"));
    station.WriteFile("dialup/phonebook.pbk", PhoneBook::Format(full));
    // Makes sure that the file just written is the one the calls below open; otherwise they would
    // work on an empty book.
    ASSERT_EQ(DefaultPhoneBook(), station.Root() / "dialup" / "phonebook.pbk");

    EXPECT_EQ(CreateEntry(MakeEntry("New", "2")), kErrorCannotWritePhoneBook);
    EXPECT_EQ(SetEntry(MakeEntry("New", "2")), kErrorCannotWritePhoneBook);
    // The name is looked up before the room is checked, so a full book still reports the
    // duplicate. Setting E7 replaces an entry in its place and needs no room.
    EXPECT_EQ(CreateEntry(MakeEntry("e7", "2")), kErrorAlreadyExists) << "names compare by any case";
    ASSERT_EQ(SetEntry(MakeEntry("E7", "777")), kOk);
    Entry read;
    ASSERT_EQ(GetEntry("E7", read), kOk);
    EXPECT_EQ(read.localPhoneNumber, "777");
    EXPECT_EQ(GetEntry("New", read), kErrorCannotFindEntry);
}
