#include "platform/base/FileKind.h"
#include "platform/base/NoticeTextIds.h"
#include "platform/strings/ResString.h"

#include "platform/strings/StringTable.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

using testing_support::ScopedEnv;

std::filesystem::path DataFolder() {
    return DZ_STRINGS_TEST_DATA;
}

// Runs with the given locale variables and, unless told otherwise, the fixture tables.
class ResStringTest : public ::testing::Test {
protected:
    void UseFixtureTables() { SetStringTableFolder(DataFolder() / "strings"); }
    void TearDown() override {
        SetStringTableFolder({});
        SetEnglishTextQuery({});
    }

    ScopedEnv lcAll{"LC_ALL", std::nullopt};
    ScopedEnv lcMessages{"LC_MESSAGES", std::nullopt};
    ScopedEnv lang{"LANG", std::nullopt};
};

} // namespace

TEST_F(ResStringTest, TheProgramsEnglishTableNamesItsLanguage) {
    ScopedEnv english{"LANG", "en_US.UTF-8"};
    EXPECT_EQ(LoadResString(IDS_LANGUAGE_NAME), "English");
    EXPECT_EQ(LoadResString(IDS_QTX_CLSID_KEY), "CLSID\\{BB064AB8-8D3F-4cc4-979A-91B51D891EA1}");
    EXPECT_EQ(LoadResString(1), "");
}

TEST_F(ResStringTest, TheUsersLanguageWithEnglishFallback) {
    UseFixtureTables();
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        uint32_t id;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", 100, "Bonjour"},
        {nullptr, nullptr, "fr_FR.UTF-8", IDS_LANGUAGE_NAME, "French"},
        {nullptr, nullptr, "fr_FR.UTF-8", 101, "Only in English"}, // id missing from French
        {nullptr, nullptr, "fr_FR.UTF-8", 103, ""},                // empty in both
        {nullptr, nullptr, "fr_CA@euro", 100, "Bonjour"},          // country falls back to language
        {nullptr, nullptr, "de_DE.UTF-8", 100, "Hello"},           // no German table
        {nullptr, nullptr, "de_DE.UTF-8", IDS_LANGUAGE_NAME, "English"},
        {nullptr, nullptr, nullptr, 100, "Hello"}, // no locale at all
        {nullptr, nullptr, "C", 100, "Hello"},
        {"fr_FR", nullptr, "de_DE", 100, "Bonjour"},  // LC_ALL first
        {nullptr, "fr_FR", "en_US", 100, "Bonjour"},  // then LC_MESSAGES
        {"", "", "fr_FR", 100, "Bonjour"},            // empty ones do not count
        {nullptr, nullptr, "../../fr", 100, "Hello"}, // not a locale name
        {nullptr, nullptr, "en_GB", 102, "Tab\there\nnext"},
    };
    for (const Case& c : cases) {
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        ScopedEnv a{"LC_ALL", value(c.lcAll)};
        ScopedEnv m{"LC_MESSAGES", value(c.lcMessages)};
        ScopedEnv l{"LANG", value(c.lang)};
        EXPECT_EQ(LoadResString(c.id), c.text) << (c.lang ? c.lang : "-") << " " << c.id;
    }
}

TEST_F(ResStringTest, OneLanguagesTableOnly) {
    UseFixtureTables();
    ScopedEnv french{"LANG", "fr_FR"};
    EXPECT_EQ(LoadResStringInLanguage(100, kLanguageEnglish), "Hello");
    EXPECT_EQ(LoadResStringInLanguage(100, 1036), "Bonjour");
    EXPECT_EQ(LoadResStringInLanguage(101, 1036), ""); // no English fallback here
    EXPECT_EQ(LoadResStringInLanguage(103, kLanguageEnglish), "");
    EXPECT_EQ(LoadResStringInLanguage(100, 1041), ""); // Japanese has no table
    EXPECT_EQ(LoadResStringInLanguage(100, 9999), "");
}

// The values go into the marks in order, never through a format: a mark without a value goes, a
// value without a mark is dropped, and other per-cent signs stay as they are.
TEST_F(ResStringTest, ValuesFillTheMarksInOrder) {
    UseFixtureTables();
    ScopedEnv english{"LANG", "en"};
    EXPECT_EQ(LoadResStringWith(104, {"DEMO01", "4", "%s"}), "DEMO01 saw 4 cameras; 100% sure of %s.");
    EXPECT_EQ(LoadResStringWith(104, {"DEMO01"}), "DEMO01 saw  cameras; 100% sure of .");
    EXPECT_EQ(LoadResStringWith(100, {"left over"}), "Hello");
}

TEST_F(ResStringTest, SharedTextIsOverwrittenByTheNextCall) {
    UseFixtureTables();
    ScopedEnv english{"LANG", "en"};
    const char* first = LoadResStringPtr(100);
    EXPECT_STREQ(first, "Hello");
    const char* second = LoadResStringPtr(101);
    EXPECT_STREQ(second, "Only in English");
    EXPECT_STREQ(first, "Only in English");
}

TEST_F(ResStringTest, TechnicalTextsInEnglishOnlyWhenTheMainWindowAsks) {
    UseFixtureTables();
    ScopedEnv french{"LANG", "fr_FR"};
    EXPECT_TRUE(IsEnglishOnlyStringId(61128));
    EXPECT_TRUE(IsEnglishOnlyStringId(64687));
    EXPECT_FALSE(IsEnglishOnlyStringId(100));

    EXPECT_EQ(LoadResStringEnglishFor(61128), "Filigrane"); // no main window
    bool wantsEnglish = false;
    SetEnglishTextQuery([&] { return wantsEnglish; });
    EXPECT_EQ(LoadResStringEnglishFor(61128), "Filigrane");
    wantsEnglish = true;
    EXPECT_EQ(LoadResStringEnglishFor(61128), "Watermark");
    EXPECT_EQ(LoadResStringEnglishFor(100), "Bonjour"); // not a technical text
}

TEST(FillTextPlaces, FillsThePlacesInOrderAndReadsNoValueAsAFormat) {
    EXPECT_EQ(FillTextPlaces("Server '%s' has disconnected: '%s'.", {"Lobby %s", "op%d"}),
              "Server 'Lobby %s' has disconnected: 'op%d'.");
    EXPECT_EQ(FillTextPlaces("%s at %s, 100%", {"A"}), "A at %s, 100%") << "a place without a value stays";
    EXPECT_EQ(FillTextPlaces("no places", {"unused"}), "no places");
}

TEST(StringTable, FileFormat) {
    CStringTable table;
    const int skipped = table.Parse("# comment\n"
                                    "\n"
                                    "1\tplain\r\n"
                                    "2\tesc \\\\ \\t \\x41\\x7e\n"
                                    "3\t\n"
                                    "4\tbad \\q escape\n"
                                    "70000\ttoo big\n"
                                    "x5\tnot a number\n"
                                    "6 no tab\n"
                                    "7\tlast wins\n"
                                    "7\tlast\\x\n"
                                    "8\ttrailing");
    EXPECT_EQ(skipped, 5);
    EXPECT_EQ(table.Find(1), "plain");
    EXPECT_EQ(table.Find(2), "esc \\ \t A~");
    EXPECT_EQ(table.Find(3), "");
    EXPECT_FALSE(table.Find(4));
    EXPECT_FALSE(table.Find(6));
    EXPECT_EQ(table.Find(7), "last wins");
    EXPECT_EQ(table.Find(8), "trailing");
    EXPECT_EQ(table.GetCount(), 5u);
}

// The program's own tables: every line is blank, a comment or "<id>\t<text>", and no id comes twice
// (the loader lets a later entry win silently, so a doubled id or a stray line would go unseen).
TEST(ProgramStringTables, EveryLineIsAnEntryOrCommentAndEachIdComesOnce) {
    for (const auto& entry : std::filesystem::directory_iterator(DZ_PROGRAM_STRINGS)) {
        if (entry.path().extension() != ".txt")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path());
        std::map<unsigned long, int> firstLine;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            if (line.empty() || line[0] == '#')
                continue;
            const size_t tab = line.find('\t');
            const bool digits = tab != std::string::npos && tab > 0 && tab <= 5 &&
                                line.find_first_not_of("0123456789") == tab;
            ASSERT_TRUE(digits) << "line " << number << ": " << line;
            const unsigned long id = std::stoul(line.substr(0, tab));
            EXPECT_LE(id, 65535u) << "line " << number;
            const auto [at, added] = firstLine.emplace(id, number);
            EXPECT_TRUE(added) << "id " << id << " on lines " << at->second << " and " << number;
        }
    }
}

// Every program can give the platform's notices (the settings store, the run folder, a worker
// thread): each program's English table, the fallback of its others, holds their texts with a
// place for each value the notice gives, and the words for what stands where a file should be.
TEST(ProgramStringTables, EveryProgramsTableHoldsThePlatformsNotices) {
    namespace text = plat::notice_text;
    const struct {
        uint32_t id;
        int places;
    } notices[] = {
        {text::kSettingsFileIsNotAFile, 2},
        {text::kSettingsFileTooLarge, 3},
        {text::kSettingsFileDamaged, 1},
        {text::kRunFolderCannotBeMade, 2},
        {text::kRunFolderCannotBeExamined, 2},
        {text::kRunFolderIsNotAFolder, 1},
        {text::kRunFolderBelongsToAnother, 3},
        {text::kRunFolderOpenToOthers, 2},
        {text::kWorkerEndedOnError, 1},
        {text::kWorkerEndedOnUnknownError, 0},
        {plat::kKindFolder, 0},
        {plat::kKindNamedPipe, 0},
        {plat::kKindSocket, 0},
        {plat::kKindDevice, 0},
        {plat::kKindSymbolicLink, 0},
        {plat::kKindSomethingElse, 0},
    };
    for (const char* folder : {"resources/strings", "programs/statusmonitor/strings",
                               "programs/alarmmonitor/strings", "programs/backupserver/strings"}) {
        SCOPED_TRACE(folder);
        CStringTable table;
        ASSERT_TRUE(table.Load(std::filesystem::path(DZ_SOURCE_TREE) / folder / "en.txt"));
        for (const auto& notice : notices) {
            SCOPED_TRACE(notice.id);
            const std::optional<std::string> words = table.Find(notice.id);
            ASSERT_TRUE(words && !words->empty());
            int places = 0;
            for (size_t at = words->find("%s"); at != std::string::npos; at = words->find("%s", at + 2))
                ++places;
            EXPECT_EQ(places, notice.places) << *words;
        }
    }
}
