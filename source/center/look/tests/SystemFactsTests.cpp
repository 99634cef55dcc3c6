// The system page's facts: the Windows name and processor tables from records, this machine's own
// record, the memory line, and the drive lines from a drive map with given sizes.
#include "source/center/look/SystemFacts.h"

#include "platform/base/DriveMap.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace look;

// Blanks before or after a name are part of the result, so the comparison is exact. A known
// platform with an unlisted version, such as 4.20 or NT 6.0, gives an empty name, while an unknown
// platform gives "Unknown".
TEST(SystemFacts, WindowsNamesFromVersionRecords) {
    struct Case {
        uint32_t platform, major, minor;
        const char* servicePack;
        const char* name;
    };
    const Case cases[] = {
        {kPlatformWin32s, 3, 10, "", "Windows 3.1"},
        {kPlatformWindows9x, 4, 0, "", "Windows 95 "},
        {kPlatformWindows9x, 4, 0, " C", "Windows 95 OSR2 "},
        {kPlatformWindows9x, 4, 0, " B", "Windows 95 OSR2 "},
        {kPlatformWindows9x, 4, 10, " A", " Windows 98 SE "},
        {kPlatformWindows9x, 4, 10, "", " Windows 98 "},
        {kPlatformWindows9x, 4, 90, "", " Windows Millennium"},
        {kPlatformWindows9x, 4, 20, "", ""},
        {kPlatformNT, 5, 2, "", "Windows Server 2003 family"},
        {kPlatformNT, 5, 1, "Service Pack 2", "Windows XP"},
        {kPlatformNT, 5, 0, "", "Windows 2000 "},
        {kPlatformNT, 4, 0, "", "Microsoft Windows NT "},
        {kPlatformNT, 3, 51, "", "Microsoft Windows NT "},
        {kPlatformNT, 6, 0, "", ""},
        {7, 1, 0, "", "Unknown"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so nothing set for one row carries over to the next.
        OsVersionRecord r;
        r.platform = c.platform;
        r.major = c.major;
        r.minor = c.minor;
        r.servicePack = c.servicePack;
        EXPECT_EQ(OsNameOf(r), c.name) << c.platform << " " << c.major << "." << c.minor;
    }
    // The service-pack text follows after one blank, even an empty one.
    OsVersionRecord xp{kPlatformNT, 5, 1, "Service Pack 2", ""};
    EXPECT_EQ(SystemText("SYSTEM :", xp), "SYSTEM :\n    Windows XP Service Pack 2");
    // With an empty name and an empty service pack, the four blanks of indent and the one
    // separating blank remain, five in all.
    OsVersionRecord newer{kPlatformNT, 6, 1, "", ""};
    EXPECT_EQ(SystemText("SYSTEM :", newer), "SYSTEM :\n     ");
}

TEST(SystemFacts, ProcessorsAndMemory) {
    const std::pair<uint32_t, const char*> cases[] = {{386, "Intel 386"},     {486, "Intel 486"},
                                                      {586, "Intel Pentium"}, {4000, "MIPS R4000"},
                                                      {21064, "ALPHA 21064"}, {8664, "Unknown"}};
    for (const auto& [type, name] : cases)
        EXPECT_EQ(ProcessorNameOf(type), name) << type;
    // 268435456 bytes are exactly 256 times 1048576, yet the line reads 257MB: the figure shown is
    // one above the whole megabytes.
    EXPECT_EQ(ComputerText("COMPUTER :", "Intel Pentium", 268435456ull),
              "COMPUTER :\n    Intel Pentium\n    257MB RAM");
}

// Given texts are parsed first, with results that do not depend on the machine; the real record
// allows only loose checks. PRETTY_NAME wins over NAME, NAME serves when it stands alone, and
// empty text gives "Unknown".
TEST(SystemFacts, ThisMachineNamesItself) {
    const OsVersionRecord pretty = OsRecordFromOsRelease(
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    EXPECT_EQ(OsNameOf(pretty), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OsNameOf(OsRecordFromOsRelease("NAME=Alpine\n")), "Alpine");
    EXPECT_EQ(OsNameOf(OsRecordFromOsRelease("")), "Unknown");
    EXPECT_EQ(ProcessorFromCpuInfo("processor\t: 0\nmodel name\t: AMD EPYC 7B13\nflags\t: fpu\n"),
              "AMD EPYC 7B13");
    EXPECT_EQ(ProcessorFromCpuInfo("processor : 0\n"), "Unknown");
    const MachineFacts facts = ReadMachineFacts();
    EXPECT_GT(facts.memoryBytes, 0u);
    EXPECT_FALSE(facts.processor.empty());
    EXPECT_EQ(facts.os.platform, kPlatformOther);
}

// Shows which kinds get size lines: C, whose kind is left unset, and a removable drive with its
// medium do. Floppy, CD-ROM and network drives do not, although the size source would answer for
// them.
TEST(SystemFacts, DriveLinesByKindWithSizes) {
    testing_support::TempStation station;
    for (char letter : {'A', 'C', 'D', 'E', 'F', 'G'})
        std::filesystem::create_directories(plat::DriveFolder(letter));
    plat::SetDriveKind('A', plat::DriveKind::Floppy);
    plat::SetDriveKind('D', plat::DriveKind::CdRom);
    plat::SetDriveKind('E', plat::DriveKind::Network);
    plat::SetDriveKind('F', plat::DriveKind::Removable);
    plat::SetDriveKind('G', plat::DriveKind::Removable);
    plat::SetDriveSpaceSource([](char letter) -> std::optional<plat::DriveSpace> {
        if (letter == 'G') // a removable drive without its medium
            return std::nullopt;
        // Free space comes first, then the total. The extra 12345 bytes are less than a megabyte
        // and must vanish when the total is shown as 1000 MB.
        return plat::DriveSpace{300ull << 20, (1000ull << 20) + 12345};
    });
    // Takes the place of the string table, so the expected lines need no loaded resources; an ID
    // not listed here would show up as "?".
    const auto text = [](uint32_t id) -> std::string {
        switch (id) {
        case IDS_DRIVE:
            return "Drive :";
        case IDS_TOTAL_SPACE:
            return "Total Space";
        case IDS_FREE_SPACE:
            return "Free Space";
        default:
            return "?";
        }
    };
    const std::vector<std::string> expected = {
        "A Drive :",
        "    F.D.D",
        "C Drive :",
        "    Total Space : 1000 MB",
        "    Free Space : 300 MB",
        "D Drive :",
        "    CD-ROM",
        "E Drive :",
        "F Drive :",
        "    <Removable Drive>",
        "    Total Space : 1000 MB",
        "    Free Space : 300 MB",
        "G Drive :",
        "    <Removable Drive>",
    };
    EXPECT_EQ(DriveLines(text), expected);
    // The source was set outside this test's own objects, so it is removed before other tests run.
    // The EXPECT above does not return on failure, so this line is still reached.
    plat::SetDriveSpaceSource({});
}

} // namespace
