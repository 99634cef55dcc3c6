// The store's text form on its own: what a tree looks like on disk, that it reads back the same,
// and that no damaged text upsets the parser.
#include "platform/base/SettingsFormat.h"

#include <gtest/gtest.h>

#include <random>

using namespace plat::settings_detail;

namespace {

RegNode& AddKey(RegNode& parent, std::string name, bool isVolatile = false) {
    parent.subkeys.push_back(std::make_unique<RegNode>());
    RegNode& node = *parent.subkeys.back();
    node.name = std::move(name);
    node.isVolatile = isVolatile;
    return node;
}

void AddValue(RegNode& key, std::string name, uint32_t type, std::vector<uint8_t> data) {
    key.values.push_back(RegNamedValue{std::move(name), type, std::move(data)});
}

constexpr size_t kLocalMachine = 2;

TEST(SettingsFormat, TextFormIsReadableAndExact) {
    RegTree tree;
    RegNode& software = AddKey(tree.roots[kLocalMachine], "SOFTWARE");
    RegNode& port = AddKey(AddKey(software, "ZER4"), "PORT");
    AddValue(port, "Main_Control_Port", 1, {'8', '0', '8', '0', 0});
    AddValue(port, "PID", 4, {0x2B, 0x1A, 0, 0});
    AddValue(port, "Layout", 3, {0x05, 0x00, 0xFF});
    AddValue(port, "", 1, {'%', ' ', 0});
    AddKey(port, "Session", true);
    EXPECT_EQ(FormatStore(tree, StoreFile::Main), "#dizude-settings 1\n"
                                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
                                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZER4]\n"
                                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZER4\\PORT]\n"
                                                  "Main_Control_Port=sz:8080\n"
                                                  "PID=dword:00001a2b\n"
                                                  "Layout=hex:0500ff\n"
                                                  "@=sz:%25%20\n"
                                                  "#end\n");
    EXPECT_EQ(FormatStore(tree, StoreFile::Volatile), "#dizude-settings 1\n"
                                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZER4\\PORT\\Session]\n"
                                                      "#end\n");
}

TEST(SettingsFormat, MainAndVolatileTextsReadBackIntoOneTree) {
    RegTree tree;
    RegNode& app = AddKey(tree.roots[1], "App");
    AddValue(app, "name with = and [ ]", 3, {});
    AddValue(app, "@", 7, {'a', 0, 0});
    RegNode& run = AddKey(app, "Run", true);
    AddValue(run, "pid", 4, {1, 2, 3, 4});
    AddValue(AddKey(run, "Deeper", true), "x\\y", 1, {0xC4, '\n', 0});
    AddKey(app, "After");
    const std::string mainText = FormatStore(tree, StoreFile::Main);
    const std::string volatileText = FormatStore(tree, StoreFile::Volatile);

    RegTree back;
    ASSERT_TRUE(ParseStore(mainText, StoreFile::Main, back));
    ASSERT_TRUE(ParseStore(volatileText, StoreFile::Volatile, back));
    EXPECT_EQ(FormatStore(back, StoreFile::Main), mainText);
    EXPECT_EQ(FormatStore(back, StoreFile::Volatile), volatileText);
    const RegNode* deeper = back.roots[1].FindSubKey("app")->FindSubKey("RUN")->FindSubKey("deeper");
    ASSERT_NE(deeper, nullptr);
    EXPECT_TRUE(deeper->isVolatile);
    EXPECT_EQ(deeper->FindValue("X\\Y")->data, (std::vector<uint8_t>{0xC4, '\n', 0}));
    EXPECT_EQ(back.roots[1].FindSubKey("app")->FindValue("@")->type, 7u);
}

// A cheap stand-in for the fuzzer in the pass/fail tests: every cut and many byte changes of a
// good store either parse or are refused, and never upset the sanitizers.
TEST(SettingsFormat, DamagedTextsAreRefusedCleanly) {
    RegTree tree;
    RegNode& key = AddKey(AddKey(tree.roots[0], "CLSID"), "{BB064AB8}");
    AddValue(key, "QTX", 1, {'T', 'R', 'U', 'E', 0});
    AddValue(key, "n", 4, {1, 0, 0, 0});
    AddValue(key, "b", 3, {1, 2, 3});
    AddKey(key, "Volatile", true);
    const std::string good = FormatStore(tree, StoreFile::Main) + FormatStore(tree, StoreFile::Volatile);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        RegTree parsed;
        ParseStore(std::string_view(good).substr(0, cut), StoreFile::Main, parsed);
        RegTree parsedVolatile;
        ParseStore(std::string_view(good).substr(0, cut), StoreFile::Volatile, parsedVolatile);
    }
    std::mt19937 random(11);
    const char alphabet[] = "#[]\\=:%@\n\r0aZ(9)hexdwordsz\xFF";
    for (int round = 0; round < 5000; ++round) {
        std::string text = good;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits)
            text[random() % text.size()] = alphabet[random() % (sizeof alphabet - 1)];
        RegTree parsed;
        if (ParseStore(text, StoreFile::Main, parsed)) {
            // What parses writes out as a store that parses again.
            RegTree again;
            EXPECT_TRUE(ParseStore(FormatStore(parsed, StoreFile::Main), StoreFile::Main, again)) << text;
        }
    }
    RegTree parsed;
    EXPECT_TRUE(ParseStore(FormatStore(tree, StoreFile::Main), StoreFile::Main, parsed));
    EXPECT_FALSE(ParseStore("", StoreFile::Main, parsed));
}

} // namespace
