// The free name of a new AVI file: a file already there is never taken over, and when no free form
// is left, or no file can be made, nothing is created.
#include "platform/media/AviFileName.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fstream>

using plat::media::ClaimFreeAviName;

namespace {

std::filesystem::path AsIs(const std::string& name) {
    return name;
}

} // namespace

TEST(AviFileName, TheNameOrItsFirstFreeFormIsCreatedAndNoFileIsTakenOver) {
    testing_support::TempStation station;
    const std::string name = (station.Root() / "clip [01].avi").string();
    std::string first = name;
    ASSERT_TRUE(ClaimFreeAviName(first, AsIs));
    EXPECT_EQ(first, name);
    EXPECT_TRUE(std::filesystem::exists(first));

    // The name and every free form taken: none is given, and none is touched.
    std::ofstream(name) << "kept";
    for (int i = 0; i < plat::media::kFreeNameTries; ++i) {
        char form[32];
        std::snprintf(form, sizeof form, "clip [01] ( %02d ).avi", i);
        std::ofstream(station.Root() / form) << "kept";
    }
    std::string full = name;
    EXPECT_FALSE(ClaimFreeAviName(full, AsIs));
    EXPECT_EQ(full, name);
    EXPECT_EQ(testing_support::TempStation::ReadFile(name), "kept");
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "clip [01] ( 99 ).avi"), "kept");

    // A folder that is not there holds no file: refused at once.
    std::string nowhere = (station.Root() / "missing" / "clip.avi").string();
    EXPECT_FALSE(ClaimFreeAviName(nowhere, AsIs));
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "missing"));
}
