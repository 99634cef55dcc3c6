/*
 * Checks the parser of the "WEB" command line, the reading of the main module's file name from its
 * uninstall entry, and the counting of running programs by name. The parser is driven by a table
 * of lines with the fields each must give. The other two work on real state, namely values written
 * to a temporary station's store and a process started for the purpose.
 */
#include "source/center/common/WebCommandLine.h"

#include "platform/base/Process.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

TEST(WebCommandLine, WellFormedAndBrokenLines) {
    struct Case {
        std::string line;
        bool ok;
        std::array<const char*, 4> fields;
    };
    // 99 characters fit a field and 100 do not, as the two rows that use this string show.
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
        // Only the word "WEB" and a blank start the fields: another character after the word, or
        // another word, is not this command line.
        {"WEBx a b c d", false, {"", "", "", ""}},
        {"WEB\ta b c d e", false, {"", "", "", ""}},
        {"WEB,a b c d", false, {"", "", "", ""}},
        {"WEBSITE a b c d", false, {"", "", "", ""}},
        {"XYZ a b c d", false, {"", "", "", ""}},
        {"web a b c d", false, {"", "", "", ""}},
        {" WEB a b c d", false, {"", "", "", ""}},
        {"WEB a b c d", true, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        WebFields fields;
        // Filled with a letter first, so an empty field proves that the parser wrote it, also for
        // a line it refuses.
        std::memset(fields, 'x', sizeof fields);
        bool mode = false;
        EXPECT_EQ(ParseWebCommandLine(c.line, fields, mode), c.ok) << c.line;
        EXPECT_EQ(mode, c.ok) << c.line;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_STREQ(fields[i], c.fields[i]) << c.line << " field " << i + 1;
        // The line supplies four fields; the fifth must come back empty whether or not the line
        // was accepted.
        EXPECT_STREQ(fields[4], "") << c.line;
    }
}

TEST(WebCommandLine, MainModuleNameFromTheUninstallEntry) {
    testing_support::TempStation station;
    // With no uninstall entry the answer is an empty name.
    EXPECT_EQ(GetMainModuleName(), "");
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\RODAZIRAZEVE";
    ASSERT_EQ(plat::Settings::SetString(plat::Hive::LocalMachine, key, "Installed MainModule",
                                        "C:\\Program Files\\Dizude\\Dizude.EXE"),
              plat::kRegOk);
    EXPECT_EQ(GetMainModuleName(), "Dizude.EXE");
    // The last part of the path is taken after either kind of slash, and a name without an
    // extension is kept whole.
    ASSERT_EQ(plat::Settings::SetString(plat::Hive::LocalMachine, key, "Installed MainModule",
                                        "/opt/dizude/dizude"),
              plat::kRegOk);
    EXPECT_EQ(GetMainModuleName(), "dizude");
}

TEST(WebCommandLine, CountsRunningCopiesOfAProgram) {
    // Copies of the test programs run in parallel, so count a program of a name of this test's
    // own: a copy of sleep under a mixed-case name.
    testing_support::TempStation station;
    const std::filesystem::path sleep =
        std::filesystem::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
    // The process number keeps parallel runs of this test from counting each other's probe.
    const std::string name = "DzWebProbe_" + std::to_string(::getpid());
    const std::filesystem::path probe = station.Root() / name;
    std::filesystem::copy_file(sleep, probe);
    // Sleeps for 600 seconds, long enough to be alive for all the counts below; the test ends it
    // itself.
    const int pid = plat::LaunchProcess(probe.string(), {"600"});
    ASSERT_GT(pid, 0);
    std::string upper = name;
    std::string lower = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(CountProcessesNamed(name), 1);
    EXPECT_EQ(CountProcessesNamed(upper), 1);
    // Capitals do not matter and an added ".exe" is ignored.
    EXPECT_EQ(CountProcessesNamed(lower + ".exe"), 1);
    // The name without its first letter finds nothing, so the whole name is compared and not a
    // part of it.
    EXPECT_EQ(CountProcessesNamed(name.substr(1)), 0);
    EXPECT_EQ(CountProcessesNamed("no-such-program-here"), 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // Waiting collects the ended child before the last count. Death by a signal is reported as 128
    // plus its number, 137 for SIGKILL.
    EXPECT_EQ(plat::WaitProcess(pid, 10000), 128 + SIGKILL);
    EXPECT_EQ(CountProcessesNamed(name), 0);
    // This test program counts itself.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // At least one, not exactly one, because other copies of the test program may be running.
    EXPECT_GE(CountProcessesNamed(self), 1);
}
