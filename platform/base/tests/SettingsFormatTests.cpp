// The store's text form on its own: what a tree looks like on disk, that it reads back the same,
// and that no damaged text upsets the parser.
#include "platform/base/SettingsFormat.h"

#include <gtest/gtest.h>

#include <random>

using namespace plat::settings_detail;

namespace {

// Returns the new child, so calls can be nested to build a path: the inner call makes the parent
// and the outer one the key below it. isVolatile decides which of the two store texts the key is
// written to.
RegNode& AddKey(RegNode& parent, std::string name, bool isVolatile = false) {
    return parent.AddSubKey(std::move(name), isVolatile);
}

// The bytes go in as given: a string (type 1) must bring its own terminating zero, and a 32-bit
// value (type 4) its bytes with the lowest first.
void AddValue(RegNode& key, std::string name, uint32_t type, std::vector<uint8_t> data) {
    key.AddValue(RegNamedValue{std::move(name), type, std::move(data)});
}

// Index into tree.roots of the root that is written as HKEY_LOCAL_MACHINE.
constexpr size_t kLocalMachine = 2;

TEST(SettingsFormat, TextFormIsReadableAndExact) {
    RegTree tree;
    RegNode& software = AddKey(tree.roots[kLocalMachine], "SOFTWARE");
    RegNode& port = AddKey(AddKey(software, "ZER4"), "PORT");
    AddValue(port, "Main_Control_Port", 1, {'8', '0', '8', '0', 0});
    // Lowest byte first: 2B 1A 00 00 is the number 0x00001a2b, written as eight hex digits.
    AddValue(port, "PID", 4, {0x2B, 0x1A, 0, 0});
    AddValue(port, "Layout", 3, {0x05, 0x00, 0xFF});
    // The unnamed value is written as @, and both the percent sign and the blank at the end of the
    // data are escaped by their hex codes, 25 and 20.
    AddValue(port, "", 1, {'%', ' ', 0});
    AddKey(port, "Session", true);
    // Each key gets a line with its full path, even SOFTWARE and ZER4, which hold no values. The
    // string's terminating zero is not written, and the volatile Session key does not appear at
    // all.
    EXPECT_EQ(FormatStore(tree, StoreFile::Main), "#dizude-settings 1\n"
                                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
                                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZER4]\n"
                                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZER4\\PORT]\n"
                                                  "Main_Control_Port=sz:8080\n"
                                                  "PID=dword:00001a2b\n"
                                                  "Layout=hex:0500ff\n"
                                                  "@=sz:%25%20\n"
                                                  "#end\n");
    // Only the volatile key is listed here; its lasting ancestors show up merely as parts of its
    // path.
    EXPECT_EQ(FormatStore(tree, StoreFile::Volatile), "#dizude-settings 1\n"
                                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZER4\\PORT\\Session]\n"
                                                      "#end\n");
}

TEST(SettingsFormat, MainAndVolatileTextsReadBackIntoOneTree) {
    RegTree tree;
    RegNode& app = AddKey(tree.roots[1], "App");
    AddValue(app, "name with = and [ ]", 3, {});
    // A value really named @ must not be confused with the unnamed value, which is written with
    // that sign. Type 7 is neither string, 32-bit nor binary, so its number has to survive too.
    AddValue(app, "@", 7, {'a', 0, 0});
    RegNode& run = AddKey(app, "Run", true);
    AddValue(run, "pid", 4, {1, 2, 3, 4});
    // A newline in the data would end the line early if it were written raw, and a backslash in a
    // value name must not be read as a path separator.
    AddValue(AddKey(run, "Deeper", true), "x\\y", 1, {0xC4, '\n', 0});
    AddKey(app, "After");
    const std::string mainText = FormatStore(tree, StoreFile::Main);
    const std::string volatileText = FormatStore(tree, StoreFile::Volatile);

    RegTree back;
    ASSERT_TRUE(ParseStore(mainText, StoreFile::Main, back));
    // The second parse adds to the tree the first one filled; if it replaced the tree, the main
    // text compared below would come out without App.
    ASSERT_TRUE(ParseStore(volatileText, StoreFile::Volatile, back));
    EXPECT_EQ(FormatStore(back, StoreFile::Main), mainText);
    EXPECT_EQ(FormatStore(back, StoreFile::Volatile), volatileText);
    // The names are asked in another case than they were made in, so this also shows that a parsed
    // tree can be searched ignoring case.
    const RegNode* deeper = back.roots[1].FindSubKey("app")->FindSubKey("RUN")->FindSubKey("deeper");
    ASSERT_NE(deeper, nullptr);
    // Nothing in the text marks a key as volatile; the flag comes from the StoreFile given to the
    // parser.
    EXPECT_TRUE(deeper->isVolatile);
    EXPECT_EQ(deeper->FindValue("X\\Y")->data, (std::vector<uint8_t>{0xC4, '\n', 0}));
    EXPECT_EQ(back.roots[1].FindSubKey("app")->FindValue("@")->type, 7u);
}

// A cheap stand-in for the fuzzer in the pass/fail tests: every cut and many byte changes of a
// good store either parse or are refused, and never upset the sanitizers.
TEST(SettingsFormat, DamagedTextsAreRefusedCleanly) {
    RegTree tree;
    RegNode& key = AddKey(AddKey(tree.roots[0], "CLSID"), "{BB064AB8}");
    // One value of each short form (sz, dword, hex), so that the damage below reaches the reading
    // of all three.
    AddValue(key, "QTX", 1, {'T', 'R', 'U', 'E', 0});
    AddValue(key, "n", 4, {1, 0, 0, 0});
    AddValue(key, "b", 3, {1, 2, 3});
    AddKey(key, "Volatile", true);
    // The texts are joined, so cuts and edits also fall beyond the first #end line, in a second
    // header and section.
    const std::string good = FormatStore(tree, StoreFile::Main) + FormatStore(tree, StoreFile::Volatile);
    // Cuts run from the empty text to one byte short of the whole. The results are not looked at,
    // since a cut may be accepted or refused; the parser only has to come back without a crash or
    // a sanitizer report.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        RegTree parsed;
        ParseStore(std::string_view(good).substr(0, cut), StoreFile::Main, parsed);
        RegTree parsedVolatile;
        ParseStore(std::string_view(good).substr(0, cut), StoreFile::Volatile, parsedVolatile);
    }
    // The seed is fixed and the numbers are used directly, without a library distribution, so a
    // failing round comes back on the next run.
    std::mt19937 random(11);
    // Mostly characters that mean something to the format: line starts, separators, escapes, hex
    // digits and the letters of the type words. The \xFF stands last because a hex escape would
    // swallow any hex digits after it.
    const char alphabet[] = "#[]\\=:%@\n\r0aZ(9)hexdwordsz\xFF";
    for (int round = 0; round < 5000; ++round) {
        std::string text = good;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits)
            text[random() % text.size()] = alphabet[random() % (sizeof alphabet - 1)];
        RegTree parsed;
        if (ParseStore(text, StoreFile::Main, parsed)) {
            // What parses writes out as a store that parses again.
            RegTree again;
            // An accepted text may hold odd names or data; writing them must still give a valid
            // store. The damaged text is printed on failure.
            EXPECT_TRUE(ParseStore(FormatStore(parsed, StoreFile::Main), StoreFile::Main, again)) << text;
        }
    }
    RegTree parsed;
    // The undamaged text must be accepted, or the rounds above would also pass with a parser that
    // refuses everything.
    EXPECT_TRUE(ParseStore(FormatStore(tree, StoreFile::Main), StoreFile::Main, parsed));
    EXPECT_FALSE(ParseStore("", StoreFile::Main, parsed));
}

std::vector<std::string> ValueNames(const RegNode& key) {
    std::vector<std::string> names;
    for (const RegNamedValue& value : key.Values())
        names.push_back(value.name);
    return names;
}

std::vector<std::string> SubKeyNames(const RegNode& key) {
    std::vector<std::string> names;
    for (const auto& child : key.SubKeys())
        names.push_back(child->name);
    return names;
}

// A key's values and subkeys are found by name ignoring ASCII case (not the case of code-page
// bytes), and each found entry is the one of that name, after removals in the middle and at either
// end and additions after them, while the lists keep the order they were made in; the order and
// the names survive the text form.
TEST(SettingsFormat, NamesAreFoundIgnoringCaseThroughRemovalsAndTheOrderIsKept) {
    RegTree tree;
    RegNode& key = AddKey(tree.roots[kLocalMachine], "App");
    // The expected names in the expected order; each change to the values of key below is repeated
    // here by hand before the next check.
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("Value" + std::to_string(i));
        AddValue(key, names.back(), 4, {uint8_t(i), 0, 0, 0});
        AddKey(key, "Key" + std::to_string(i));
    }
    AddValue(key, "", 1, {0});
    names.push_back("");
    AddValue(key, "caf\xC9", 1, {'e', 0});
    names.push_back("caf\xC9");

    // Works on key and names as they are at each call. An ASSERT inside ends only the lambda, and
    // the trace adds to a failure message which call it came from.
    const auto checkAll = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(ValueNames(key), names);
        for (const std::string& name : names) {
            std::string upper = name, lower = name;
            // Case is changed by hand for ASCII letters alone, so the result does not depend on
            // the locale and the byte \xC9 stays as it is.
            for (char& c : upper)
                c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            for (char& c : lower)
                c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            for (const std::string& asked : {name, upper, lower}) {
                const RegNamedValue* found = key.FindValue(asked);
                ASSERT_NE(found, nullptr) << asked;
                // The spelling as made must come back, which shows that the entry found is the
                // right one and not a neighbour.
                EXPECT_EQ(found->name, name) << asked;
            }
        }
    };
    checkAll("as made");
    EXPECT_EQ(key.FindValue("CAF\xC9")->name, "caf\xC9");
    // In Latin-1 the bytes C9 and E9 are the two cases of one letter, yet here they name different
    // values.
    EXPECT_EQ(key.FindValue("caf\xE9"), nullptr) << "a code-page byte keeps its case";
    EXPECT_EQ(key.FindValue("Value200"), nullptr);
    // The start of two hundred names but itself no name: a match on the prefix alone would be
    // wrong.
    EXPECT_EQ(key.FindValue("Value"), nullptr);

    // Value100 lies in the middle, Value0 is the first and the code-page name the last. Asking for
    // Value100 a second time has to report that nothing was removed.
    const struct {
        const char* asked; // in another case than it was made
        bool removed;
    } removals[] = {{"VALUE100", true}, {"value0", true},  {"Value100", false},
                    {"CAF\xC9", true},  {"vALUE57", true}, {"missing", false}};
    for (const auto& r : removals) {
        EXPECT_EQ(key.RemoveValue(r.asked), r.removed) << r.asked;
        EXPECT_EQ(key.FindValue(r.asked), nullptr) << r.asked;
    }
    std::erase_if(names, [](const std::string& n) {
        return n == "Value100" || n == "Value0" || n == "Value57" || n == "caf\xC9";
    });
    checkAll("after removals");
    // The old entry is gone, so this is a new one: it goes to the end and takes the new spelling,
    // where overwriting would have kept both place and name.
    AddValue(key, "VALUE100", 4, {7, 7, 7, 7});
    names.push_back("VALUE100");
    checkAll("made again after the others");
    // FindValue points at the stored entry itself, so writing through it changes the tree.
    key.FindValue("value100")->data = {9, 0, 0, 0};
    EXPECT_EQ(key.FindValue("Value100")->data, (std::vector<uint8_t>{9, 0, 0, 0}));

    // Subkeys alike; a removed key takes everything below it.
    AddKey(*key.FindSubKey("key5"), "Below");
    EXPECT_TRUE(key.RemoveSubKey("KEY5"));
    EXPECT_FALSE(key.RemoveSubKey("Key5"));
    // The last key made, after one from the middle.
    EXPECT_TRUE(key.RemoveSubKey("key199"));
    EXPECT_EQ(key.FindSubKey("Key5"), nullptr);
    // Stops before 199 because Key199 was removed. Entries behind Key5 have moved up by one place,
    // and each must still be found under its own name.
    for (int i = 0; i < 199; ++i) {
        const std::string name = "Key" + std::to_string(i);
        const RegNode* found = key.FindSubKey("kEY" + std::to_string(i));
        if (i == 5) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->name, name);
    }
    AddKey(key, "KEY5");
    std::vector<std::string> keyNames = SubKeyNames(key);
    // 200 made, less Key5 and Key199, plus the new KEY5, gives 199. Key0 to Key4 keep places 0 to
    // 4, so place 5 now holds Key6.
    ASSERT_EQ(keyNames.size(), 199u);
    EXPECT_EQ(keyNames[5], "Key6");
    EXPECT_EQ(keyNames.back(), "KEY5");

    RegTree back;
    ASSERT_TRUE(ParseStore(FormatStore(tree, StoreFile::Main), StoreFile::Main, back));
    const RegNode* app = back.roots[kLocalMachine].FindSubKey("APP");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(ValueNames(*app), names);
    EXPECT_EQ(SubKeyNames(*app), keyNames);
    EXPECT_EQ(app->FindValue("value100")->data, (std::vector<uint8_t>{9, 0, 0, 0}));
    ASSERT_NE(app->FindSubKey("key6"), nullptr);

    // The roots stay and only what is below them goes, so the reference key must not be used after
    // this.
    tree.Clear();
    EXPECT_EQ(tree.roots[kLocalMachine].FindSubKey("App"), nullptr);
    EXPECT_TRUE(tree.roots[kLocalMachine].SubKeys().empty());
}

} // namespace
