// The settings store as the registry wrapper uses it: typed values, names that ignore case,
// enumeration, deletion, missing keys and values, the file's form and permissions.
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace plat;
using testing_support::TempStation;

namespace {

constexpr std::string_view kZer4 = "SOFTWARE\\ZER4";

// Adds no terminating zero, which is what the test of an unterminated string relies on.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Puts the store file in place again under a new inode, so the next call parses the text on disk
// instead of answering from what this process cached.
void ForceReread() {
    const auto path = Settings::StorePath();
    const std::string text = TempStation::ReadFile(path);
    // The copy lies in the same directory as the store, so the rename stays within one file system
    // and replaces the store in one step.
    const auto copy = path.string() + ".copy";
    FILE* out = std::fopen(copy.c_str(), "wb");
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), out), text.size());
    // Closing writes out what is still buffered, so it has to come before the copy takes the
    // store's name.
    std::fclose(out);
    ASSERT_EQ(std::rename(copy.c_str(), path.c_str()), 0);
}

// The permission bits with set-id and sticky, without the file type. A file that cannot be
// examined gives 0, which fails a comparison with 0600.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(Settings, StringRoundTripKeepsTerminatingZero) {
    // Gives the test a station root of its own, under which the store file lies, so it has to
    // stand before the first Settings call.
    TempStation station;
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port", "8080"),
              kRegOk);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"), "8080");
    RegValue value;
    ASSERT_EQ(Settings::QueryValue(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port", value),
              kRegOk);
    EXPECT_EQ(value.type, kRegSz);
    // SetString appends the zero itself: four characters are stored as five bytes, while GetString
    // gives back the four.
    EXPECT_EQ(value.data, (std::vector<uint8_t>{'8', '0', '8', '0', 0}));
    // Up to here the answers may come from memory; after this they have to come from the text on
    // disk.
    ForceReread();
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"), "8080");
}

TEST(Settings, DwordRoundTripIsLittleEndian) {
    TempStation station;
    // The four bytes all differ and the top bit is set, so a wrong byte order or a slip through a
    // signed type would show.
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "software\\zer4", "PID", 0xDEADBEEF), kRegOk);
    ForceReread();
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "software\\zer4", "PID"), 0xDEADBEEFu);
    RegValue value;
    ASSERT_EQ(Settings::QueryValue(Hive::LocalMachine, "software\\zer4", "PID", value), kRegOk);
    EXPECT_EQ(value.type, kRegDword);
    EXPECT_EQ(value.data, (std::vector<uint8_t>{0xEF, 0xBE, 0xAD, 0xDE}));
}

TEST(Settings, BinaryRoundTripEmptySmallAndLarge) {
    TempStation station;
    // 3 << 20 is 3,145,728 bytes, and binary data takes two hex digits per byte, so the store
    // grows past six million characters.
    std::vector<uint8_t> large(3u << 20);
    std::mt19937 random(7);
    for (auto& byte : large)
        byte = static_cast<uint8_t>(random());
    // Besides zero and the edges of the signed byte range, these are characters with a meaning in
    // the text form: line end, escape sign and separator.
    const std::vector<uint8_t> small = {0, 1, 0x7F, 0x80, 0xFF, '\n', '%', '='};
    // A null pointer is accepted when the length is 0; RefusesBadArguments has the case with a
    // length.
    ASSERT_EQ(Settings::SetValue(Hive::CurrentUser, "Layout", "Empty", kRegBinary, nullptr, 0), kRegOk);
    ASSERT_EQ(
        Settings::SetValue(Hive::CurrentUser, "Layout", "Small", kRegBinary, small.data(), small.size()),
        kRegOk);
    ASSERT_EQ(
        Settings::SetValue(Hive::CurrentUser, "Layout", "Large", kRegBinary, large.data(), large.size()),
        kRegOk);
    ForceReread();
    // One variable serves the three queries, so each has to replace the type and data left by the
    // one before, not add to them.
    RegValue value;
    ASSERT_EQ(Settings::QueryValue(Hive::CurrentUser, "Layout", "Empty", value), kRegOk);
    EXPECT_EQ(value.type, kRegBinary);
    EXPECT_TRUE(value.data.empty());
    ASSERT_EQ(Settings::QueryValue(Hive::CurrentUser, "Layout", "Small", value), kRegOk);
    EXPECT_EQ(value.data, small);
    ASSERT_EQ(Settings::QueryValue(Hive::CurrentUser, "Layout", "Large", value), kRegOk);
    EXPECT_EQ(value.data, large);
}

TEST(Settings, StringsAreBytesWhateverTheyHold) {
    TempStation station;
    // Each text holds something a line-based form could lose: blanks at the ends that a reader
    // might trim, line breaks, bytes above 7F, and %41, which must not come back as the letter A.
    const std::string texts[] = {"",
                                 "trailing blank ",
                                 "tab\tinside and\tat end\t",
                                 "percent %41 = [x] \\ #",
                                 "code page \xC4\xE4\xFF",
                                 "line\r\nbreaks\n",
                                 " leading blank"};
    for (size_t i = 0; i < std::size(texts); ++i)
        ASSERT_EQ(Settings::SetString(Hive::LocalMachine, kZer4, "Text" + std::to_string(i), texts[i]),
                  kRegOk);
    // Odd values a caller can still store: a string without its zero, one with a zero inside,
    // a 32-bit value of another size, a type the short forms do not cover.
    const std::vector<uint8_t> noZero = Bytes("abc");
    const std::vector<uint8_t> innerZero = {'a', 0, 'b', 0};
    const std::vector<uint8_t> shortDword = {1, 2};
    const std::vector<uint8_t> multi = {'a', 0, 'b', 0, 0};
    // SetValue stores exactly the bytes it is given; unlike SetString it does not add a zero.
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, kZer4, "NoZero", kRegSz, noZero.data(), noZero.size()),
              kRegOk);
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, kZer4, "InnerZero", kRegSz, innerZero.data(),
                                 innerZero.size()),
              kRegOk);
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, kZer4, "Short", kRegDword, shortDword.data(), 2),
              kRegOk);
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, kZer4, "Multi", 7, multi.data(), multi.size()), kRegOk);
    ForceReread();
    // The default "?" tells an empty string that was found from a value that is missing, since the
    // first text is itself empty.
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(Settings::GetString(Hive::LocalMachine, kZer4, "Text" + std::to_string(i), "?"), texts[i])
            << i;
    const std::pair<const char*, std::pair<uint32_t, std::vector<uint8_t>>> odd[] = {
        {"NoZero", {kRegSz, noZero}},
        {"InnerZero", {kRegSz, innerZero}},
        {"Short", {kRegDword, shortDword}},
        {"Multi", {7, multi}}};
    // QueryValue reports type and bytes without interpreting them, so even values that do not fit
    // their type come back whole.
    for (const auto& [name, expected] : odd) {
        RegValue value;
        ASSERT_EQ(Settings::QueryValue(Hive::LocalMachine, kZer4, name, value), kRegOk) << name;
        EXPECT_EQ(value.type, expected.first) << name;
        EXPECT_EQ(value.data, expected.second) << name;
    }
    // The type is right, but two bytes are no 32-bit value, so the default is answered.
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, kZer4, "Short", 5), 5u);
    // GetString stops at the first zero: of a, 0, b, 0 only the a is left, though all four bytes
    // are stored.
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, kZer4, "InnerZero"), "a");
}

TEST(Settings, NamesIgnoreCaseAndKeepTheFirstSpelling) {
    TempStation station;
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Software\\Zer4\\Port", "Main_Control_Port", "8080"),
              kRegOk);
    // Finds the existing key and value despite the other case, and replaces the data without
    // touching the spelling of either.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "MAIN_CONTROL_PORT", "9090"),
              kRegOk);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "software\\zer4\\port", "main_control_port"), "9090");
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, "sOfTwArE\\zEr4"));
    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumSubKeys(Hive::LocalMachine, "SOFTWARE", names), kRegOk);
    EXPECT_EQ(names, std::vector<std::string>{"Zer4"});
    ASSERT_EQ(Settings::EnumValues(Hive::LocalMachine, "software\\ZER4\\port", names), kRegOk);
    EXPECT_EQ(names, std::vector<std::string>{"Main_Control_Port"});
    const std::string text = TempStation::ReadFile(Settings::StorePath());
    // On disk, too, the first spelling stands with the latest data. The value line directly
    // follows the key line, so no second entry for the other spelling comes before it.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Zer4\\Port]\nMain_Control_Port=sz:9090\n"),
              std::string::npos)
        << text;
    // Leading and trailing separators name the same key; an empty name inside does not.
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "\\SOFTWARE\\ZER4\\PORT\\", "Main_Control_Port"),
              "9090");
    // The literal holds two separators in a row, which makes an empty key name between them.
    EXPECT_EQ(Settings::SetString(Hive::LocalMachine, "SOFTWARE\\\\ZER4", "x", "y"), kRegInvalidParam);
    EXPECT_EQ(Settings::SetString(Hive::LocalMachine, std::string(256, 'k'), "x", "y"), kRegInvalidParam);
    // The hives are apart.
    EXPECT_FALSE(Settings::KeyExists(Hive::CurrentUser, "Software\\Zer4"));
}

TEST(Settings, EnumerationKeepsCreationOrder) {
    TempStation station;
    // Made in an order that is not alphabetical, so a sorted list would not pass for the order of
    // creation.
    for (const char* name : {"b", "A", "c"})
        ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, std::string("Order\\") + name), kRegOk);
    for (const char* name : {"zeta", "Alpha", "mid"})
        ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "Order", name, 1), kRegOk);
    // Deleting and setting again moves the value to the end under its new spelling, whereas
    // setting it over the old one would have kept its place. The same is done with the key b
    // below.
    ASSERT_EQ(Settings::DeleteValue(Hive::LocalMachine, "Order", "ZETA"), kRegOk);
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "Order", "Zeta", 2), kRegOk);
    ASSERT_EQ(Settings::DeleteKey(Hive::LocalMachine, "Order\\B"), kRegOk);
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, "Order\\B"), kRegOk);
    ForceReread();
    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumSubKeys(Hive::LocalMachine, "Order", names), kRegOk);
    // Sorting would give A, B, c; the remade B comes last only because creation order is kept
    // through the file.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "c", "B"}));
    ASSERT_EQ(Settings::EnumValues(Hive::LocalMachine, "Order", names), kRegOk);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "mid", "Zeta"}));
    // An empty key exists and lists nothing.
    ASSERT_EQ(Settings::EnumSubKeys(Hive::LocalMachine, "Order\\A", names), kRegOk);
    // The list still held three names from the call before, so a successful call replaces the
    // contents rather than adding to them.
    EXPECT_TRUE(names.empty());
}

TEST(Settings, DeleteKeyRemovesItsSubtree) {
    TempStation station;
    // Makes the missing keys on the way as well: Top, Mid and Low all come from this one call.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Top\\Mid\\Low", "v", "1"), kRegOk);
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Top\\Mid", "v", "2"), kRegOk);
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Top\\Other", "v", "3"), kRegOk);
    // Mid holds a value of its own and a subkey, and both go with it; Other, beside it, must stay.
    ASSERT_EQ(Settings::DeleteKey(Hive::LocalMachine, "TOP\\mid"), kRegOk);
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "Top\\Mid"));
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "Top\\Mid\\Low"));
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, "Top\\Other"));
    // Reading the file anew shows that no line for Low was left behind there, which would bring
    // the deleted key back.
    ForceReread();
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "Top\\Mid\\Low"));
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Top\\Other", "v"), "3");
    // The key is already gone, so deleting it again is reported and not passed over as success.
    EXPECT_EQ(Settings::DeleteKey(Hive::LocalMachine, "Top\\Mid"), kRegNotFound);
    EXPECT_EQ(Settings::DeleteKey(Hive::LocalMachine, "\\"), kRegInvalidParam); // a root stays
}

TEST(Settings, MissingKeysAndValuesAnswerNotFound) {
    TempStation station;
    RegValue value;
    // A marker no call here would set, to see whether a failed query writes to its output.
    value.type = 77;
    EXPECT_EQ(Settings::QueryValue(Hive::LocalMachine, "No\\Such\\Key", "x", value), kRegNotFound);
    EXPECT_EQ(value.type, 77u); // untouched
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, "Here"), kRegOk);
    // The key exists this time and only the value is missing; the answer is the same code as for a
    // missing key.
    EXPECT_EQ(Settings::QueryValue(Hive::LocalMachine, "Here", "x", value), kRegNotFound);
    EXPECT_EQ(Settings::DeleteValue(Hive::LocalMachine, "Here", "x"), kRegNotFound);
    EXPECT_EQ(Settings::DeleteValue(Hive::LocalMachine, "Gone", "x"), kRegNotFound);
    // The marker shows that a failed enumeration leaves the caller's list alone, where a
    // successful one replaces it.
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(Settings::EnumSubKeys(Hive::LocalMachine, "Gone", names), kRegNotFound);
    EXPECT_EQ(Settings::EnumValues(Hive::LocalMachine, "Gone", names), kRegNotFound);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Here", "x", "default"), "default");
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Here", "x", 42), 42u);
    // The empty path names the root itself, which exists without ever having been created.
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, ""));
}

TEST(Settings, TypedGettersAnswerTheDefaultForTheOtherType) {
    TempStation station;
    // The text would read as the same number as the other value, so a getter that converted
    // between types would answer 12 and not the default.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, kZer4, "Text", "12"), kRegOk);
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, kZer4, "Number", 12), kRegOk);
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, kZer4, "Text", 9), 9u);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, kZer4, "Number", "d"), "d");
    // A value changes type in place, keeping its place and spelling.
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, kZer4, "TEXT", 5), kRegOk);
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, kZer4, "text"), 5u);
    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumValues(Hive::LocalMachine, kZer4, names), kRegOk);
    // The value set as TEXT is still listed first and as Text; deleting and adding it would have
    // put it behind Number.
    EXPECT_EQ(names, (std::vector<std::string>{"Text", "Number"}));
}

TEST(Settings, UnnamedValueAndNamesThatLookLikeSyntax) {
    TempStation station;
    // Each name could be mistaken for part of the format: the sign for the unnamed value, a
    // comment, a key line, a separator, blanks that might be trimmed, and an escape that must stay
    // three characters.
    const std::string names[] = {"", "@", "#comment", "[section]", "a=b", "back\\slash", " blank ", "%20"};
    for (size_t i = 0; i < std::size(names); ++i)
        ASSERT_EQ(Settings::SetString(Hive::ClassesRoot, "CLSID\\{BB064AB8}", names[i], std::to_string(i)),
                  kRegOk);
    ForceReread();
    // Every value holds its own index, so two names that were mixed up or merged would answer with
    // the wrong number.
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(Settings::GetString(Hive::ClassesRoot, "CLSID\\{BB064AB8}", names[i]), std::to_string(i))
            << names[i];
    std::vector<std::string> listed;
    ASSERT_EQ(Settings::EnumValues(Hive::ClassesRoot, "clsid\\{bb064ab8}", listed), kRegOk);
    EXPECT_EQ(listed, std::vector<std::string>(std::begin(names), std::end(names)));
    // Values on a root key.
    ASSERT_EQ(Settings::SetDword(Hive::CurrentUser, "", "AtRoot", 3), kRegOk);
    ForceReread();
    // The empty path used for writing and the lone separator used here both name the root key.
    EXPECT_EQ(Settings::GetDword(Hive::CurrentUser, "\\", "atroot"), 3u);
}

TEST(Settings, FilesAreReadableByTheOwnerOnly) {
    TempStation station;
    // With the mask cleared, the modes found below are those the store itself asks for, not ones
    // narrowed by the settings of whoever runs the test.
    const mode_t old = ::umask(0);
    // The result is only kept here and checked after the mask is restored, because a failing
    // ASSERT leaves the test at once and would leave the cleared mask to the tests after it.
    const long status = Settings::SetString(Hive::LocalMachine, "Secure", "Password", "secret");
    ::umask(old);
    ASSERT_EQ(status, kRegOk);
    EXPECT_EQ(ModeOf(Settings::StorePath()), 0600u);
    EXPECT_EQ(ModeOf(station.Root() / "settings.lock"), 0600u);
    EXPECT_EQ(Settings::StorePath(), station.Root() / "settings.reg");
}

TEST(Settings, ReadsOfAnEmptyStationNeedNoFile) {
    TempStation station;
    // Removes even the directory, so the reads below face a station that is not there at all.
    std::filesystem::remove_all(station.Root());
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "SOFTWARE"));
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "SOFTWARE", "x", "d"), "d");
    // Reading must not create the root as a side effect; only the change below does.
    EXPECT_FALSE(std::filesystem::exists(station.Root()));
    // The first change makes the station root.
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "SOFTWARE", "x", 1), kRegOk);
    EXPECT_TRUE(std::filesystem::exists(station.Root() / "settings.reg"));
}

TEST(Settings, RefusesBadArguments) {
    TempStation station;
    // A null pointer with a length of 4 would mean reading four bytes from nowhere, so it is
    // refused.
    EXPECT_EQ(Settings::SetValue(Hive::LocalMachine, "K", "v", kRegBinary, nullptr, 4), kRegInvalidParam);
    EXPECT_EQ(Settings::SetString(Hive::LocalMachine, "K", std::string(16384, 'n'), "x"), kRegInvalidParam);
    // The cast forces in a number that is none of the hives, which has to be caught before it is
    // used to pick a root.
    EXPECT_EQ(Settings::CreateKey(static_cast<Hive>(9), "K"), kRegInvalidParam);
    // None of the refused calls may have written a store, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(Settings::StorePath()));
}

TEST(Settings, ThreadsWritingAtOnceLoseNothing) {
    TempStation station;
    constexpr int kThreads = 4;
    constexpr int kValuesEach = 40;
    std::vector<std::thread> threads;
    // Failures are counted in the threads and judged once after the join, which keeps the test's
    // assertions on the main thread.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kValuesEach; ++i) {
                // No two threads share a value name, but all share one key: a change based on an
                // outdated copy of the tree would drop a value another thread had just added.
                const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                if (Settings::SetDword(Hive::LocalMachine, "Threads", name,
                                       static_cast<uint32_t>(t * 1000 + i)) != kRegOk)
                    ++failures;
                // The default cannot be mistaken for a written number, the largest being 3 * 1000
                // + 39 = 3039, so a lost value counts as a failure.
                if (Settings::GetDword(Hive::LocalMachine, "Threads", name, 0xFFFFFFFF) !=
                    static_cast<uint32_t>(t * 1000 + i))
                    ++failures;
            }
        });
    // The threads use failures by reference, so all must have ended before it is read and goes out
    // of scope.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumValues(Hive::LocalMachine, "Threads", names), kRegOk);
    // 4 threads with 40 values each make 160 names; fewer would mean that a later write undid an
    // earlier one.
    EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kValuesEach));
}

} // namespace
