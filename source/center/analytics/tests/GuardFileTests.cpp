/*
 * Writes sixteen prepared cameras to a guard file, reads it into a second array and compares the
 * records byte for byte. Other tests cut, extend or replace the file between the two calls to show
 * how its length decides the outcome: a whole number of records is accepted, even none, while any
 * other length is refused before a camera changes. The fixture gives each test its own directory
 * and newly filled cameras.
 */
#include "source/center/analytics/GuardFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

using namespace analytics;

namespace {

using Cameras = std::array<CCameraAnalytics, kGuardCameras>;

class GuardFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        m_dir = std::filesystem::temp_directory_path() /
                ("guard-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // Sound, area and name differ from camera to camera, so a record read into the wrong one
        // shows up. Even cameras also get a gate and odd ones none, which covers both forms of the
        // record.
        for (int c = 0; c < kGuardCameras; ++c) {
            CCameraAnalytics& camera = (*m_cameras)[c];
            camera.SetPictureSize(352, 240);
            camera.SetSoundDuration(c + 1);
            camera.AddArea({c, c, 100 + c, 80 + c});
            camera.Area(0).SetName("Hall " + std::to_string(c));
            if (c % 2 == 0)
                camera.AddGate({40, 50}, {160, 50 + c});
        }
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path Path() const { return m_dir / "AGuardSetup.Dat"; }
    // A file that can't be opened gives an empty string, so callers check the size before they cut
    // records out of it.
    std::string Bytes() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The record is not cleared first, so comparing its bytes relies on ToRecord setting every one
    // of them, unused places included.
    static std::string RecordOf(const CCameraAnalytics& camera) {
        tagGUARD_CAMERA record;
        camera.ToRecord(record);
        return std::string(reinterpret_cast<const char*>(&record), sizeof record);
    }
    std::filesystem::path m_dir;
    std::unique_ptr<Cameras> m_cameras = std::make_unique<Cameras>();
};

} // namespace

TEST_F(GuardFile, WrittenThenReadGivesTheSameRecords) {
    ASSERT_TRUE(WriteGuardFile(Path(), *m_cameras));
    const std::string bytes = Bytes();
    // Sixteen records of 2856 bytes and no header, so camera c begins at c * 2856.
    ASSERT_EQ(bytes.size(), 16u * 2856u);
    auto back = std::make_unique<Cameras>();
    ASSERT_TRUE(ReadGuardFile(Path(), *back));
    for (int c = 0; c < kGuardCameras; ++c) {
        EXPECT_EQ(RecordOf((*back)[c]), bytes.substr(c * 2856u, 2856u)) << c;
        EXPECT_EQ((*back)[c].Area(0).GetState(), 1) << "set learning";
    }
}

TEST_F(GuardFile, MissingRecordsLeaveCamerasEmpty) {
    ASSERT_TRUE(WriteGuardFile(Path(), *m_cameras));
    // Records 0 and 1 remain.
    std::filesystem::resize_file(Path(), 2 * 2856);
    auto back = std::make_unique<Cameras>();
    (*back)[5].SetPictureSize(352, 240);
    (*back)[5].AddArea({0, 0, 50, 50});
    // Camera 5 was given an area beforehand, so finding it empty shows that reading clears a
    // camera without a record instead of leaving it alone.
    ASSERT_TRUE(ReadGuardFile(Path(), *back));
    EXPECT_EQ((*back)[1].Area(0).GetName(), "Hall 1");
    for (int c = 2; c < kGuardCameras; ++c) {
        EXPECT_FALSE((*back)[c].HasAreas()) << c;
        EXPECT_EQ((*back)[c].GetGateCount(), 0) << c;
    }
}

TEST_F(GuardFile, RecordsBeyondTheSixteenCamerasAreLeft) {
    ASSERT_TRUE(WriteGuardFile(Path(), *m_cameras));
    const std::string bytes = Bytes();
    // Growing the file appends zero bytes: 24 more whole records, which must neither fail the read
    // nor disturb the first sixteen.
    std::filesystem::resize_file(Path(), 40 * 2856);
    auto back = std::make_unique<Cameras>();
    ASSERT_TRUE(ReadGuardFile(Path(), *back));
    for (int c = 0; c < kGuardCameras; ++c)
        EXPECT_EQ(RecordOf((*back)[c]), bytes.substr(c * 2856u, 2856u)) << c;
}

TEST_F(GuardFile, UnnamedAreasGetIndexNames) {
    (*m_cameras)[0].Area(0).SetName("");
    ASSERT_TRUE(WriteGuardFile(Path(), *m_cameras));
    auto back = std::make_unique<Cameras>();
    ASSERT_TRUE(ReadGuardFile(Path(), *back));
    EXPECT_EQ((*back)[0].Area(0).GetName(), "area0");
}

TEST_F(GuardFile, BadFilesChangeNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        // When false, no file is created and the bytes are unused.
        bool exists;
    } cases[] = {{"missing", "", false}, {"not a whole record", std::string(2857, '\0'), true}};
    for (const Case& c : cases) {
        std::filesystem::remove(Path());
        if (c.exists)
            std::ofstream(Path(), std::ios::binary) << c.bytes;
        // The read goes into the cameras filled by SetUp, so "Hall 3" still being there proves
        // that a refused file left them untouched. 2857 bytes is one more than a record.
        EXPECT_FALSE(ReadGuardFile(Path(), *m_cameras)) << c.what;
        EXPECT_TRUE((*m_cameras)[3].HasAreas()) << c.what;
        EXPECT_EQ((*m_cameras)[3].Area(0).GetName(), "Hall 3") << c.what;
    }
    // An empty file is a whole number of records: every camera becomes empty.
    std::ofstream(Path(), std::ios::binary).close();
    EXPECT_TRUE(ReadGuardFile(Path(), *m_cameras));
    EXPECT_FALSE((*m_cameras)[3].HasAreas());
}

TEST_F(GuardFile, UnwritableFileIsReported) {
    // The parent directory does not exist, and the write reports failure instead of creating it.
    EXPECT_FALSE(WriteGuardFile(m_dir / "missing" / "AGuardSetup.Dat", *m_cameras));
}
