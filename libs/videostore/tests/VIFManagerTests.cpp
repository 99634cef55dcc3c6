// vsinfo.vif in its three forms, the GMT difference between zones, and the static helpers of the
// store settings.
#include "libs/videostore/VUtilConfig.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/storerecords/tests/StoreTestSupport.h"
#include "platform/tools/TimeZone.h"
#include "testing/ChildProcess.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace store_test;
using testing_support::TempStation;

namespace {

// The store code takes the drive-letter path, while the fixture reaches the same file as
// drives/c/vdb/SITE under the station's root, so this constant and Folder() must change together.
constexpr const char* kVif = "C:\\vdb\\SITE\\vsinfo.vif";
const GUID kSite = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

// Gives each test its own station folder with an empty site folder and starts it in Japan time, so
// the expected offsets below count from GMT+9. A test that needs a second machine switches m_tz
// half way and reads the same file again.
class VifTest : public ::testing::Test {
protected:
    VifTest() : m_tz(kZoneJST) { std::filesystem::create_directories(Folder()); }
    std::filesystem::path Folder() const { return m_station.Root() / "drives/c/vdb/SITE"; }
    std::filesystem::path File() const { return Folder() / "vsinfo.vif"; }
    void Put(const Bytes& bytes) const {
        m_station.WriteFile(File().lexically_relative(m_station.Root()),
                            std::string(bytes.begin(), bytes.end()));
    }
    // What the site folder holds, so that a stray temporary or second file shows.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    Bytes Get() const {
        const std::string s = TempStation::ReadFile(File());
        return Bytes(s.begin(), s.end());
    }
    // An old-form file: GUID, name, versions, the version words and the reference time at 48.
    static Bytes OldForm(size_t size, uint16_t major, int32_t reference) {
        // The size must be at least 48, because the fields up to the version word are copied
        // without a check. The name fills its 8 bytes at 16 exactly, so the version text at 24
        // follows it with no terminator between.
        Bytes b(size, 0);
        std::memcpy(b.data(), &kSite, 16);
        std::memcpy(&b[16], "OLDSITE1", 8);
        std::memcpy(&b[24], "3.100", 5);
        std::memcpy(&b[34], "2.0", 3);
        std::memcpy(&b[44], &major, 2);
        // A 48-byte file ends where the reference time would start, so for that size the argument
        // is ignored.
        if (size >= 52)
            std::memcpy(&b[48], &reference, 4);
        return b;
    }

    TempStation m_station;
    ScopedTimeZone m_tz;
};

} // namespace

TEST_F(VifTest, CurrentFormIsWrittenAndReadWhole) {
    const char* cameras[] = {"Door", "Yard"};
    ASSERT_EQ(CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\SITE", &kSite, "SITE0001", "4.120", "1.0.3", "Shop",
                                             cameras, 2),
              VS_OK);
    const Bytes file = Get();
    // The size adds up as 288 bytes of head, 128 of free text, 16 camera texts of 128 and 128
    // reserved bytes: 288 + 128 + 2048 + 128 = 2592.
    ASSERT_EQ(file.size(), 2592u);
    // Byte 46 is the minor version; it tells this form from the 288-byte 2.0 form, which has the
    // same major version at 44.
    EXPECT_EQ(file[46], 1);

    CVIFManager vif;
    ASSERT_EQ(vif.ReadVIF(kVif, 0), 1);
    const tagVDBSITEINFORMATION_2_1* info = vif.GetVIFInfo();
    // Compared by length, since a name of 8 characters leaves no room for a terminator.
    EXPECT_EQ(std::string(info->szSiteName, 8), "SITE0001");
    EXPECT_STREQ(info->szSiteVersion, "4.120");
    EXPECT_STREQ(info->szFreeText, "Shop");
    EXPECT_STREQ(info->szCameraText[1], "Yard");
    EXPECT_EQ(info->wVersionMajor, 2);
    // Bias is in minutes and is what must be added to local time to get GMT, so GMT+9 gives -540.
    EXPECT_EQ(vif.GetTimeZoneInfo()->Bias, -540);
    EXPECT_EQ(vif.GetSiteCenterGMTDiff(), 0);
    EXPECT_EQ(vif.IsTimeZoneDiff(), 0);
    EXPECT_EQ(info->lStandardGMTTime, CVIFManager::GetStandardGMTTime_T());

    // Read in another zone, the same file gives the difference of the standard offsets.
    m_tz.Set(kZoneCET);
    CVIFManager far;
    ASSERT_EQ(far.ReadVIF(kVif, 0), 1);
    // The difference is the site's reference time minus this machine's. Midnight in Japan lies 9
    // hours before midnight GMT and midnight in Central Europe 1 hour before it, so the result is
    // -32400 + 3600 = -28800 seconds.
    EXPECT_EQ(far.GetSiteCenterGMTDiff(), 3600 - 9 * 3600);
    EXPECT_EQ(far.IsTimeZoneDiff(), 1);
    EXPECT_EQ(far.GetTimeZoneInfo()->Bias, -540); // the site's zone, not this machine's

    // Assignment has to carry the computed difference as well as the record, because the copy
    // never reads a file itself.
    CVIFManager copy;
    copy = far;
    EXPECT_EQ(copy.GetSiteCenterGMTDiff(), far.GetSiteCenterGMTDiff());
    EXPECT_EQ(BytesOf(*copy.GetVIFInfo()), BytesOf(*far.GetVIFInfo()));
}

// One manager reads a full 2.1 file and then a 2.0 file. The second read replaces the first 288
// bytes of the record and leaves the texts behind them as they were, so a manager that is used
// again can show free text and camera names of the earlier file.
TEST_F(VifTest, VersionTwoZeroFillsOnlyItsFirst288Bytes) {
    const char* cameras[] = {"Kept"};
    ASSERT_EQ(
        CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\SITE", &kSite, "FIRST", "4.1", "1", "Kept text", cameras, 1),
        VS_OK);
    CVIFManager vif;
    ASSERT_EQ(vif.ReadVIF(kVif, 0), 1);

    Bytes form(288, 0);
    std::memcpy(&form[16], "SECOND", 6);
    form[44] = 2; // major 2, minor 0
    // Two hours before this machine's own reference time, which must come back as a difference of
    // -7200. The value is stored at offset 224, inside the part that a 2.0 file does fill.
    const int32_t reference = CVIFManager::GetStandardGMTTime_T() - 7200;
    std::memcpy(&form[224], &reference, 4);
    Put(form);
    ASSERT_EQ(vif.ReadVIF(kVif, 0), 1);
    EXPECT_STREQ(vif.GetVIFInfo()->szSiteName, "SECOND");
    EXPECT_STREQ(vif.GetVIFInfo()->szFreeText, "Kept text");
    EXPECT_STREQ(vif.GetVIFInfo()->szCameraText[0], "Kept");
    EXPECT_EQ(vif.GetVIFInfo()->byVersionMinor, 0);
    EXPECT_EQ(vif.GetSiteCenterGMTDiff(), -7200);
    EXPECT_EQ(Get(), form); // never written back
}

// The second argument of ReadVIF decides whether an old file is replaced on disk. With 0 the
// record in memory is already version 2.1 while the file keeps its 52 bytes; with 1 the file grows
// to the 2592-byte form.
TEST_F(VifTest, VersionOneIsConvertedAndRewrittenOnlyWhenAsked) {
    // A site one hour west of this machine: its reference time lies an hour later.
    const int32_t reference = CVIFManager::GetStandard_Zentaro1_GMTTime() + 3600;
    const Bytes form = OldForm(52, 1, reference);
    Put(form);
    CVIFManager vif;
    ASSERT_EQ(vif.ReadVIF(kVif, 0), 1);
    const tagVDBSITEINFORMATION_2_1* info = vif.GetVIFInfo();
    EXPECT_EQ(info->wVersionMajor, 2);
    EXPECT_EQ(info->byVersionMinor, 1);
    EXPECT_EQ(std::string(info->szSiteName, 8), "OLDSITE1");
    EXPECT_EQ(info->lZentaro1GMTTime, reference);
    // The whole structure is compared, so zone names, changeover dates and the other biases must
    // be zero. The reference time is 3600 seconds later than the machine's, which adds 60 minutes
    // to -540 and gives -480.
    TIME_ZONE_INFORMATION onlyBias{};
    onlyBias.Bias = -540 + 60;
    EXPECT_EQ(BytesOf(*vif.GetTimeZoneInfo()), BytesOf(onlyBias));
    EXPECT_EQ(Get(), form);

    // This starts from the same 52-byte file, since the read above left it alone. The expected
    // bias is now -540 instead of the -480 of the first read.
    ASSERT_EQ(vif.ReadVIF(kVif, 1), 1);
    EXPECT_EQ(vif.GetTimeZoneInfo()->Bias, -540 + 60 - 60); // this zone has no summer time
    const Bytes rewritten = Get();
    ASSERT_EQ(rewritten.size(), 2592u);
    EXPECT_EQ(rewritten[46], 1);
    // A fresh manager shows that the converted zone reached the disk: it reads a 2.1 file now, so
    // -540 is taken from the file and not converted again.
    CVIFManager again;
    ASSERT_EQ(again.ReadVIF(kVif, 0), 1);
    EXPECT_EQ(again.GetTimeZoneInfo()->Bias, -540);
}

TEST_F(VifTest, ARewriteThatCannotBeWrittenWholeKeepsTheOldFile) {
    const Bytes form = OldForm(52, 1, CVIFManager::GetStandard_Zentaro1_GMTTime());
    Put(form);
    // A child whose files may not grow past 1000 bytes: the 2592-byte rewrite fails part way, as
    // on a full disk. The read still succeeds; the old file must survive whole.
    const int result = testing_support::RunInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit lies above the 52 bytes of the old file and below the 2592 of the new one.
        // With SIGXFSZ ignored, a write beyond it returns an error instead of ending the process.
        // It is set in a child because a lowered hard limit could not normally be raised again for
        // the tests that follow.
        const rlimit limit{1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        CVIFManager vif;
        // Each exit code names the step that went wrong: 2 for the limit, 3 for the read, 4 for a
        // WriteVIF that claimed success. The read must answer 1 although its rewrite failed, while
        // WriteVIF called directly must answer 0.
        if (vif.ReadVIF(kVif, 1) != 1)
            return 3;
        return vif.WriteVIF(kVif, vif.GetVIFInfo()) == 0 ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Get(), form);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"vsinfo.vif"});
}

// Covers the two remaining old sizes: the 116 bytes that MakeVIFVersion1 writes, which are read as
// version 1 just like the 52-byte form, and the 48 bytes of version 0.
TEST_F(VifTest, VersionOneFileOfMakeVIFVersion1AndVersionZero) {
    CVIFManager::MakeVIFVersion1(kVif, &kSite, "LONGNAME99", "4.030 Patch");
    Bytes file = Get();
    ASSERT_EQ(file.size(), 116u);
    // The name is cut to 8 characters and the version text to 10, so the 11 characters of "4.030
    // Patch" lose their last one.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&file[16]), 8), "LONGNAME");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&file[24]), 10), "4.030 Patc");
    EXPECT_EQ(file[44], 1);

    CVIFManager vif;
    ASSERT_EQ(vif.ReadVIF(kVif, 0), 1);
    EXPECT_EQ(vif.IsTimeZoneDiff(), 0);
    EXPECT_EQ(vif.GetTimeZoneInfo()->Bias, -540);
    EXPECT_EQ(BytesOf(vif.GetVIFInfo()->guidSite), BytesOf(kSite));

    // Version 0 carries no zone: this machine's zone is taken.
    Put(OldForm(48, 0, 0));
    // The zone changes between writing and reading, so a result that still showed Japan time would
    // not have come from the reading machine.
    m_tz.Set(kZoneCET);
    CVIFManager zero;
    ASSERT_EQ(zero.ReadVIF(kVif, 0), 1);
    TIME_ZONE_INFORMATION machine{};
    plat::GetTimeZoneInformation(&machine);
    EXPECT_EQ(BytesOf(*zero.GetTimeZoneInfo()), BytesOf(machine));
    EXPECT_EQ(zero.GetVIFInfo()->byVersionMinor, 1);
}

// Each damaged form is tried from memory through LoadVIF, which tells the reason, and from disk
// through ReadVIF, which answers only 0. The manager holds a good record beforehand, so a partial
// load would show as a change in it.
TEST_F(VifTest, DamagedFilesAreRefusedAndChangeNothing) {
    ASSERT_EQ(CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\SITE", &kSite, "GOOD", "4.1", "1", "x", nullptr, 0),
              VS_OK);
    const Bytes good = Get();
    CVIFManager vif;
    ASSERT_EQ(vif.ReadVIF(kVif, 0), 1);
    const Bytes before = BytesOf(*vif.GetVIFInfo());

    struct Case {
        const char* name;
        Bytes bytes;
        long code;
    };
    Bytes noFreeTerminator = good;
    // The free text occupies bytes 288 to 415; filling all 128 leaves no zero inside the field.
    std::fill(noFreeTerminator.begin() + 288, noFreeTerminator.begin() + 416, 'A');
    Bytes noCameraTerminator = good;
    // The eighth camera text, bytes 1312 to 1439. A check of the first text alone would miss it.
    std::fill(noCameraTerminator.begin() + 416 + 7 * 128, noCameraTerminator.begin() + 416 + 8 * 128, 'B');
    // 288 bytes are right for version 2.0, but the minor version 1 set below calls for 2592, so
    // size and version are each plausible and only their combination is refused.
    Bytes minorOnShort = OldForm(288, 2, 0);
    minorOnShort[46] = 1;
    const Case cases[] = {
        {"empty", Bytes(), VS_ERR_SITEINFO_SIZE},
        {"47 bytes", Bytes(47, 0), VS_ERR_SITEINFO_SIZE},
        {"100 bytes", OldForm(100, 1, 0), VS_ERR_SITEINFO_SIZE},
        {"one byte short", Bytes(good.begin(), good.end() - 1), VS_ERR_SITEINFO_SIZE},
        {"one byte long",
         [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }(),
         VS_ERR_SITEINFO_SIZE},
        {"version 2.1 in 288 bytes", minorOnShort, VS_ERR_SITEINFO_SIZE},
        {"version 1 in 48 bytes", OldForm(48, 1, 0), VS_ERR_SITEINFO_SIZE},
        {"free text without terminator", noFreeTerminator, VS_ERR_SITEINFO_TEXT},
        {"camera text without terminator", noCameraTerminator, VS_ERR_SITEINFO_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty vector may return a null pointer, and null is refused as a bad argument.
        // Pointing at a real byte with length 0 gets the empty case as far as the size check.
        const uint8_t none = 0;
        // The rewrite is asked for here and in ReadVIF below; without it the check that the file
        // stays unchanged would prove nothing.
        EXPECT_EQ(vif.LoadVIF(c.bytes.empty() ? &none : c.bytes.data(), c.bytes.size(), 1), c.code);
        Put(c.bytes);
        EXPECT_EQ(vif.ReadVIF(kVif, 1), 0);
        EXPECT_EQ(BytesOf(*vif.GetVIFInfo()), before);
        EXPECT_EQ(vif.GetSiteCenterGMTDiff(), 0);
        EXPECT_EQ(Get(), c.bytes); // a refused file is not rewritten
        tagVDBSITEINFORMATION_2_1 out{};
        EXPECT_EQ(CVUtilConfig::ReadVDBSiteInfo(kVif, &out), VS_ERR_SITEINFO_READ);
    }
    EXPECT_EQ(vif.LoadVIF(nullptr, 2592, 0), VS_ERR_BAD_ARGUMENT);
}

// The manager reports a missing folder as 0, while the CVUtilConfig calls turn it into a read or
// write code and keep VS_ERR_BAD_ARGUMENT for null pointers. A failed write must not create the
// folder either.
TEST_F(VifTest, MissingFilesAndFolders) {
    CVIFManager vif;
    EXPECT_EQ(vif.ReadVIF("C:\\vdb\\NONE\\vsinfo.vif", 0), 0);
    tagVDBSITEINFORMATION_2_1 record{};
    EXPECT_EQ(CVUtilConfig::ReadVDBSiteInfo("C:\\vdb\\NONE\\vsinfo.vif", &record), VS_ERR_SITEINFO_READ);
    EXPECT_EQ(vif.WriteVIF("C:\\vdb\\NONE\\vsinfo.vif", &record), 0);
    EXPECT_EQ(CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\NONE", &record), VS_ERR_SITEINFO_WRITE);
    EXPECT_EQ(CVUtilConfig::WriteVDBSiteInfo(nullptr, &record), VS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\SITE", nullptr), VS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CVUtilConfig::ReadVDBSiteInfo(nullptr, &record), VS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CVUtilConfig::MakeVDBSiteInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr),
              VS_ERR_BAD_ARGUMENT);
    CVIFManager::MakeVIFVersion1("C:\\vdb\\NONE\\vsinfo.vif", &kSite, "X", "Y"); // skipped silently
    EXPECT_FALSE(std::filesystem::exists(m_station.Root() / "drives/c/vdb/NONE"));
}

TEST_F(VifTest, FolderWithOrWithoutBackslashNamesTheSameFile) {
    tagVDBSITEINFORMATION_2_1 record{};
    CVUtilConfig::MakeVDBSiteInfo(&kSite, "A", nullptr, nullptr, nullptr, nullptr, 0, &record);
    ASSERT_EQ(CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\SITE", &record), VS_OK);
    const Bytes first = Get();
    // Removed so that the second write has to create the file again; otherwise the comparison
    // could pass on the first one.
    std::filesystem::remove(File());
    ASSERT_EQ(CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\SITE\\", &record), VS_OK);
    // Equal bytes are possible because the stamped time is a fixed reference for the zone and not
    // the moment of writing.
    EXPECT_EQ(Get(), first);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"vsinfo.vif"});
    EXPECT_EQ(record.lStandardGMTTime, CVIFManager::GetStandardGMTTime_T()); // stamped in the caller's record

    tagVDBSITEINFORMATION_2_1 read{};
    ASSERT_EQ(CVUtilConfig::ReadVDBSiteInfo(kVif, &read), VS_OK);
    EXPECT_EQ(BytesOf(read), BytesOf(record));
}

TEST(VUtilConfig, TextsLongerThanTheirFieldsAreCut) {
    ScopedTimeZone tz(kZoneUTC);
    const std::string longText(200, 'T');
    // 127 characters are the longest text that fits a 128-byte field with its terminator, so this
    // one must come through uncut.
    const std::string exact(127, 'E');
    const char* cameras[] = {longText.c_str(), nullptr, exact.c_str()};
    // Declared without an initialiser, so the zero checks further down rest on MakeVDBSiteInfo
    // clearing the record.
    tagVDBSITEINFORMATION_2_1 record;
    ASSERT_EQ(CVUtilConfig::MakeVDBSiteInfo(&kSite, "NAMEOF9CH", "4.120 Patch6", "12345678901",
                                            longText.c_str(), cameras, 3, &record),
              VS_OK);
    // The three short fields are filled to their last byte without a terminator and must be read
    // by length; the 128-byte texts keep one.
    EXPECT_EQ(std::string(record.szSiteName, 8), "NAMEOF9C");
    EXPECT_EQ(std::string(record.szSiteVersion, 10), "4.120 Patc");
    EXPECT_EQ(std::string(record.szWriterVersion, 10), "1234567890");
    EXPECT_EQ(std::string(record.szFreeText), std::string(127, 'T'));
    EXPECT_EQ(std::string(record.szCameraText[0]), std::string(127, 'T'));
    // A null camera text leaves its own entry empty and does not shift the later ones.
    EXPECT_EQ(record.szCameraText[1][0], 0);
    EXPECT_EQ(std::string(record.szCameraText[2]), exact);
    EXPECT_EQ(record.lZentaro1GMTTime, CVIFManager::GetStandard_Zentaro1_GMTTime());
    EXPECT_EQ(Bytes(record.byReserved2, record.byReserved2 + 128), Bytes(128, 0));

    // A count outside 1-16 writes no camera text.
    ASSERT_EQ(CVUtilConfig::MakeVDBSiteInfo(nullptr, "S", nullptr, nullptr, nullptr, cameras, 17, &record),
              VS_OK);
    // The first call left 127 letters here, so the zero shows that the record is cleared on each
    // call and not only skipped over.
    EXPECT_EQ(record.szCameraText[0][0], 0);
    EXPECT_EQ(std::string(record.szSiteName), "S");
}

TEST(VUtilConfig, ReferenceTimesOfTheMachine) {
    ScopedTimeZone tz(kZoneUTC);
    // 946684800 is 2000-01-01 00:00 GMT in Unix time. In GMT both reference times are equal; in
    // Japan the second lies two offsets back, 18 hours instead of 9.
    EXPECT_EQ(CVIFManager::GetStandardGMTTime_T(), 946684800);
    EXPECT_EQ(CVIFManager::GetStandard_Zentaro1_GMTTime(), 946684800);
    tz.Set(kZoneJST); // 2000-01-01 00:00 JST is 1999-12-31 15:00 GMT
    EXPECT_EQ(CVIFManager::GetStandardGMTTime_T(), 946684800 - 9 * 3600);
    EXPECT_EQ(CVIFManager::GetStandard_Zentaro1_GMTTime(), 946684800 - 18 * 3600);
    tz.Set("AEST-10AEDT,M10.1.0,M4.1.0/3"); // summer time at new year
    // New year falls in summer time here, at GMT+11. The expected value goes back those 11 hours
    // and one more, 12 in all, which gives 946641600.
    EXPECT_EQ(CVIFManager::GetStandardGMTTime_T(), 946684800 - 11 * 3600 - 3600);
}

TEST(VUtilConfig, QualityMaps) {
    struct Case {
        int position, a, b;
        uint8_t quality;
    };
    const Case table[] = {
        {0, 0, 0, 96}, {1, 0, 0, 94}, {2, 0, 0, 91}, {3, 0, 0, 75}, {4, 0, 0, 60},
        {0, 1, 0, 97}, {2, 1, 0, 92}, {4, 1, 0, 60}, {0, 0, 1, 98}, {3, 0, 1, 94},
        {4, 0, 1, 91}, {0, 1, 1, 99}, {2, 1, 1, 97}, {4, 1, 1, 92},
    };
    for (const auto& c : table) {
        // The trace number packs the row into digits: 411 is position 4 with both flags set.
        SCOPED_TRACE(c.position * 100 + c.a * 10 + c.b);
        EXPECT_EQ(CVUtilConfig::PositionToQuality(c.position, c.a, c.b), c.quality);
        EXPECT_EQ(CVUtilConfig::QualityToPosition(c.quality, c.a, c.b), c.position);
    }
    // 93 is in no row for these flags. It maps to position 2 with flags 0 and 0, and to position 4
    // with 0 and 1. Positions outside 0 to 4 likewise get a fixed row: 7 gives the 91 of position
    // 2, and -1 the 92 of position 4.
    EXPECT_EQ(CVUtilConfig::QualityToPosition(93, 0, 0), 2);
    EXPECT_EQ(CVUtilConfig::QualityToPosition(93, 0, 1), 4);
    EXPECT_EQ(CVUtilConfig::PositionToQuality(7, 0, 0), 91);
    EXPECT_EQ(CVUtilConfig::PositionToQuality(-1, 1, 1), 92);

    // The flag adds one to positions 0 to 2 and leaves 77 and 62 alone. Unknown input falls back
    // to position 2 here, so position 9 gives 93 or 94 depending on the flag.
    const Case dm[] = {{0, 0, 0, 98}, {1, 0, 0, 96}, {2, 0, 0, 93}, {3, 0, 0, 77}, {4, 0, 0, 62},
                       {0, 1, 0, 99}, {1, 1, 0, 97}, {2, 1, 0, 94}, {3, 1, 0, 77}, {4, 1, 0, 62}};
    for (const auto& c : dm) {
        SCOPED_TRACE(c.position * 10 + c.a);
        EXPECT_EQ(CVUtilConfig::PositionToQuality_DM(c.position, c.a), c.quality);
        EXPECT_EQ(CVUtilConfig::QualityToPosition_DM(c.quality, c.a), c.position);
    }
    EXPECT_EQ(CVUtilConfig::QualityToPosition_DM(50, 1), 2);
    EXPECT_EQ(CVUtilConfig::PositionToQuality_DM(9, 0), 93);
    EXPECT_EQ(CVUtilConfig::PositionToQuality_DM(9, 1), 94);

    EXPECT_EQ(CVUtilConfig::GetVWaveFormat(0), 0x31);
    EXPECT_EQ(CVUtilConfig::GetVWaveFormat(7), 0x31);
}
