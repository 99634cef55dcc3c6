// Every string id that the client's code loads has a text in the client's English table (the
// reference and the fallback of every language): a missing one leaves a message box, a caption or
// a field sent to a site empty. The ids are found in the code as it is written: the named ids
// (IDS_..., kIds..., kStr...), the ids given to LoadResString directly, and the caption tables
// that pair a control with a string id.
#include "platform/strings/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct StringUse {
    std::string where; // file:line
    uint32_t id;
};

// The ids in one source text, with their lines.
std::vector<StringUse> FindStringIds(const std::string& text, const std::string& file) {
    // Each pattern with the plain texts that a line must all hold before the pattern is tried
    // (the patterns are slow, the tree is large).
    static const struct {
        std::vector<const char*> marks;
        std::regex pattern;
    } kPatterns[] = {
        // A named string id: IDS_X = 123, kIdsX = 123, kStrX = 123.
        {{"IDS_"}, std::regex(R"(\bIDS_\w+\s*=\s*(\d+)\b)")},
        {{"kIds"}, std::regex(R"(\bkIds\w*\s*=\s*(\d+)\b)")},
        {{"kStr"}, std::regex(R"(\bkStr[A-Z]\w*\s*=\s*(\d+)\b)")},
        // LoadResString(123) and its relatives.
        {{"LoadResString"}, std::regex(R"(\bLoadResString\w*\(\s*(\d+)\s*\))")},
        // LoadResString(flag ? 123 : 456).
        {{"LoadResString"}, std::regex(R"(\bLoadResString\w*\([^;()]*\?\s*(\d+)\s*:\s*(\d+)\s*\))")},
        // A caption table's row: {IDC_X, 64154}; control lists hold small numbers, string ids of
        // these tables are five-digit.
        {{"{", ",", "}"}, std::regex(R"(\{\s*[\w:]*(?:IDC_\w+|IDOK|IDCANCEL|\d+)\s*,\s*(\d{5})\s*\})")},
    };
    std::vector<StringUse> uses;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        for (const auto& [marks, pattern] : kPatterns) {
            if (!std::all_of(marks.begin(), marks.end(),
                             [&](const char* mark) { return line.find(mark) != std::string::npos; }))
                continue;
            for (auto m = std::sregex_iterator(line.begin(), line.end(), pattern);
                 m != std::sregex_iterator(); ++m)
                for (size_t group = 1; group < m->size(); ++group)
                    if ((*m)[group].matched)
                        uses.push_back({file + ":" + std::to_string(number),
                                        static_cast<uint32_t>(std::stoul((*m)[group].str()))});
        }
    return uses;
}

TEST(ClientStrings, TheFinderSeesEachWayTheCodeNamesAnId) {
    const struct {
        const char* line;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"    static constexpr UINT IDS_SELECT_CAMERA = 63018;", {63018}},
        {"constexpr UINT kIdsExitQuestion = 62002; // text", {62002}},
        {"constexpr UINT kStrOverlayError = 64807;", {64807}},
        {"    const std::string title = LoadResString(58068);", {58068}},
        {"AfxMessageBox(LoadResString(expiry ? 65374 : 65382));", {65374, 65382}},
        {"    {M::IDC_ADVANCED, 58068},", {58068}},
        {"    {IDOK, 64659}, {2324, 64222},", {64659, 64222}},
        // Not string ids: a buffer size, a strip height, a control list, a timer.
        {"constexpr size_t kStringBuffer = 200;", {}},
        {"constexpr int kStripHeight = 18;", {}},
        {"show(std::initializer_list<int>{IDC_NAME, 1435}, true);", {}},
        {"SetTimer(kSlideTimer, 400);", {}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> found;
        for (const StringUse& use : FindStringIds(c.line, "x"))
            found.push_back(use.id);
        EXPECT_EQ(found, c.ids) << c.line;
    }
}

#if defined(DZ_CLIENT_SOURCE_DIR) && defined(DZ_CLIENT_STRINGS_DIR)
TEST(ClientStrings, EveryIdTheClientLoadsIsInItsTable) {
    CStringTable table;
    ASSERT_TRUE(table.Load(fs::path(DZ_CLIENT_STRINGS_DIR) / "en.txt"));
    size_t checked = 0;
    const fs::path source = DZ_CLIENT_SOURCE_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        if (path.string().find("/tests/") != std::string::npos)
            continue;
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        for (const StringUse& use : FindStringIds(text.str(), fs::relative(path, source).string())) {
            ++checked;
            const std::optional<std::string> found = table.Find(use.id);
            EXPECT_TRUE(found && !found->empty()) << "string " << use.id << " used at " << use.where;
        }
    }
    EXPECT_GT(checked, 0u) << "the client's code was read";
}
#endif

} // namespace
