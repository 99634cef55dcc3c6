#include "source/center/common/WebCommandLine.h"

#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

TEST(WebCommandLine, WellFormedAndBrokenLines) {
    struct Case {
        std::string line;
        bool ok;
        std::array<const char*, 4> fields;
    };
    const std::string longest(99, 'a');
    const Case cases[] = {
        {"WEB 10.0.0.5 alpha site7 1", true, {"10.0.0.5", "alpha", "site7", "1"}},
        {"WEB 10.0.0.5 alpha site7", false, {"", "", "", ""}},
        {"WEB 10.0.0.5  alpha site7 1", true, {"10.0.0.5", "", "alpha", "site7"}},
        {"WEB 10.0.0.5 alpha site7 1 more text", true, {"10.0.0.5", "alpha", "site7", "1"}},
        {"WEB a b c " + longest, true, {"a", "b", "c", longest.c_str()}},
        {"WEB a b c " + longest + "a", false, {"", "", "", ""}}, // 100 characters do not fit
        {"WEB    ", true, {"", "", "", ""}},
        {"WEB", false, {"", "", "", ""}},
        {"", false, {"", "", "", ""}},
        {"WE", false, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        WebFields fields;
        std::memset(fields, 'x', sizeof fields);
        bool mode = false;
        EXPECT_EQ(ParseWebCommandLine(c.line, fields, mode), c.ok) << c.line;
        EXPECT_EQ(mode, c.ok) << c.line;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_STREQ(fields[i], c.fields[i]) << c.line << " field " << i + 1;
        EXPECT_STREQ(fields[4], "") << c.line;
    }
}

TEST(WebCommandLine, MainModuleNameFromTheUninstallEntry) {
    testing_support::TempStation station;
    EXPECT_EQ(GetMainModuleName(), "");
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\RODAZIRAZEVE";
    ASSERT_EQ(plat::Settings::SetString(plat::Hive::LocalMachine, key, "Installed MainModule",
                                        "C:\\Program Files\\Dizude\\Dizude.EXE"),
              plat::kRegOk);
    EXPECT_EQ(GetMainModuleName(), "Dizude.EXE");
    ASSERT_EQ(plat::Settings::SetString(plat::Hive::LocalMachine, key, "Installed MainModule",
                                        "/opt/dizude/dizude"),
              plat::kRegOk);
    EXPECT_EQ(GetMainModuleName(), "dizude");
}

TEST(WebCommandLine, CountsRunningCopiesOfAProgram) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_GE(CountProcessesNamed(self), 1);
    std::string upper = self;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(CountProcessesNamed(upper), CountProcessesNamed(self));
    EXPECT_EQ(CountProcessesNamed("no-such-program-here"), 0);
}
