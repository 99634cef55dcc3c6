/*
 * Runs the disc calls against libburn's pseudo-drive, so that a plain file in a temporary station
 * stands for the disc. Test files go into the drive's folder, WriteFolder turns the folder into an
 * image, and ReadImage reads it back through libisofs to compare names and bytes. A second write
 * needs BlankDisc first, since a disc with an image is refused. The device of a letter is kept in
 * the station's settings.
 */
#include "platform/disc/DiscDrive.h"

#include "platform/disc/tests/DiscImageReader.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;
using disc_test::ImageContents;
using disc_test::ReadImage;
using plat::disc::DiscResult;
using testing_support::TempStation;

namespace {

// The same size and seed give the same bytes again, so a test can rebuild the expected content
// instead of keeping it.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen());
    return bytes;
}

class DiscDriveTest : public ::testing::Test {
protected:
    // The folder does not exist until Put writes a file into it.
    fs::path Folder() const { return station.Root() / "drives" / "d"; }
    fs::path DiscFile() const { return station.Root() / "disc.iso"; }
    // The prefix "stdio:" makes libburn treat the file as an overwriteable drive.
    std::string Device() const { return "stdio:" + DiscFile().string(); }
    void Put(const std::string& relative, const std::string& bytes) const {
        station.WriteFile(fs::path("drives/d") / relative, bytes);
    }

    TempStation station;
};

TEST_F(DiscDriveTest, WrittenImageHoldsTheFolderByteForByte) {
    // A backup's shape: boxes in nested folders, a file over many sectors, an empty one, long
    // mixed-case names that ISO 9660's own names would cut.
    const std::map<std::string, std::string> backup = {
        {"vdb/backup/{0A1B2C3D-0000-1111-2222-333344445555}/Box00000001.box", RandomBytes(300 * 1024 + 7, 1)},
        {"vdb/backup/{0A1B2C3D-0000-1111-2222-333344445555}/vsinfo.vif", RandomBytes(1234, 2)},
        {"vdb/backup/{0A1B2C3D-0000-1111-2222-333344445555}/Empty.idx", ""},
        {"12152026-101500_Cam01.jpg", RandomBytes(5000, 3)},
    };
    for (const auto& [path, bytes] : backup)
        Put(path, bytes);

    ASSERT_EQ(plat::disc::WriteFolder(Device(), Folder(), "BACKUP_20261215_1015"), DiscResult::kOk);

    const ImageContents disc = ReadImage(DiscFile());
    ASSERT_TRUE(disc.read);
    EXPECT_EQ(disc.volumeId, "BACKUP_20261215_1015");
    // Comparing whole maps also catches an extra file or a changed path.
    EXPECT_EQ(disc.files, backup);
}

TEST_F(DiscDriveTest, ADiscWithDataIsRefusedUntilBlankedAndKeepsItsImage) {
    Put("first.dat", RandomBytes(4096, 4));
    ASSERT_EQ(plat::disc::WriteFolder(Device(), Folder(), "FIRST"), DiscResult::kOk);
    // The raw bytes are kept, not the parsed files, so a refused write that touched the disc
    // anywhere would show.
    const std::string firstImage = TempStation::ReadFile(DiscFile());

    Put("second.dat", RandomBytes(4096, 5));
    EXPECT_EQ(plat::disc::WriteFolder(Device(), Folder(), "SECOND"), DiscResult::kNotBlank);
    EXPECT_EQ(TempStation::ReadFile(DiscFile()), firstImage);

    ASSERT_EQ(plat::disc::BlankDisc(Device()), DiscResult::kOk);
    // Blanking overwrites the first 64 KiB with zeros. The volume descriptor at 32 KiB goes with
    // them, and the import finds no image.
    EXPECT_FALSE(ReadImage(DiscFile()).read);
    // Blanking a blank disc is no error.
    EXPECT_EQ(plat::disc::BlankDisc(Device()), DiscResult::kOk);

    ASSERT_EQ(plat::disc::WriteFolder(Device(), Folder(), "SECOND"), DiscResult::kOk);
    const ImageContents disc = ReadImage(DiscFile());
    EXPECT_EQ(disc.volumeId, "SECOND");
    // first.dat is still in the folder, so the new image holds both files.
    EXPECT_EQ(disc.files.size(), 2u);
    EXPECT_EQ(disc.files.at("second.dat"), RandomBytes(4096, 5));
}

TEST_F(DiscDriveTest, MissingDriveOrFolderFailsAndWritesNothing) {
    Put("a.dat", "data");
    // The parent folder is missing, so libburn cannot make or open the file behind the drive.
    const std::string noDrive = "stdio:" + (station.Root() / "no-such-folder" / "disc.iso").string();
    EXPECT_EQ(plat::disc::WriteFolder(noDrive, Folder(), "X"), DiscResult::kNoDrive);
    EXPECT_EQ(plat::disc::BlankDisc(noDrive), DiscResult::kNoDrive);
    EXPECT_EQ(plat::disc::EjectDisc(noDrive), DiscResult::kNoDrive);
    // WriteFolder checks the source folder before it grabs the drive, which is why no disc file
    // exists afterwards.
    EXPECT_EQ(plat::disc::WriteFolder(Device(), station.Root() / "drives" / "e", "X"), DiscResult::kNoSource);
    EXPECT_FALSE(fs::exists(DiscFile()));
    EXPECT_TRUE(fs::exists(Folder() / "a.dat"));
    // A pseudo-drive has no tray: its eject only releases it.
    EXPECT_EQ(plat::disc::EjectDisc(Device()), DiscResult::kOk);
}

TEST_F(DiscDriveTest, DeviceOfALetterComesFromTheSettings) {
    EXPECT_EQ(plat::disc::DiscDevice('D'), "/dev/sr0");
    // Set with a small letter and read with a capital: both calls turn the letter into upper case
    // before they use it as the value's name.
    ASSERT_TRUE(plat::disc::SetDiscDevice('d', Device()));
    EXPECT_EQ(plat::disc::DiscDevice('D'), Device());
    EXPECT_EQ(plat::disc::DiscDevice('E'), "/dev/sr0");
    // A character outside A-Z gives an empty device, not the default one, and cannot be set.
    EXPECT_EQ(plat::disc::DiscDevice('1'), "");
    EXPECT_FALSE(plat::disc::SetDiscDevice('1', Device()));
}

} // namespace
