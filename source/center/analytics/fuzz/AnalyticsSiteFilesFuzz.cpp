// The analytics pages' site files as a site gives them: the first byte picks ruler.dat or the
// guard file (AGuardSetup.Dat, whole or held to whole records). Whatever the bytes, a reader
// takes what the file holds for each camera, the page's texts of a ruler stay in their bounds, and
// what the page writes back reads again to the same thing.
#include "source/center/analytics/GuardFile.h"
#include "source/center/analytics/RulerData.h"
#include "source/center/analytics/RulerText.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RulerFile(const fs::path& folder, const uint8_t* data, size_t size) {
    const fs::path path = folder / "ruler.dat";
    if (!WriteInput(path, data, size))
        return;
    CRulerData rulers;
    const CRulerData reset;
    rulers.Load(path);
    const size_t whole = std::min<size_t>(size / sizeof(tagRULER_SETUP), CRulerData::kCameras);
    for (int c = 0; c < CRulerData::kCameras; ++c) {
        const tagRULER_SETUP& expected =
            static_cast<size_t>(c) < whole
                ? *reinterpret_cast<const tagRULER_SETUP*>(data + c * sizeof(tagRULER_SETUP))
                : reset[c];
        Require(std::memcmp(&rulers[c], &expected, sizeof expected) == 0);
        // The page's texts of the record.
        const tagRULER_SETUP& r = rulers[c];
        const int count = analytics::RulerDivisions(r.start, r.end, r.division);
        Require(count >= 1 && count <= 50);
        Require(!analytics::ValueText(r.start).empty() && !analytics::ValueText(r.end).empty());
        Require(!analytics::DivisionText(r.start, r.end, count).empty());
    }
    const fs::path back = folder / "ruler.back";
    Require(rulers.Save(back));
    Require(fs::file_size(back) == CRulerData::kFileSize);
    CRulerData again;
    again.Load(back);
    for (int c = 0; c < CRulerData::kCameras; ++c)
        Require(std::memcmp(&again[c], &rulers[c], sizeof(tagRULER_SETUP)) == 0);
}

using Cameras = std::array<CCameraAnalytics, analytics::kGuardCameras>;

void GuardFile(const fs::path& folder, const uint8_t* data, size_t size, bool wholeRecords) {
    const fs::path path = folder / "AGuardSetup.Dat";
    std::vector<uint8_t> bytes(data, data + size);
    if (wholeRecords)
        bytes.resize((size + sizeof(tagGUARD_CAMERA) - 1) / sizeof(tagGUARD_CAMERA) *
                     sizeof(tagGUARD_CAMERA));
    if (!WriteInput(path, bytes.data(), bytes.size()))
        return;
    auto cameras = std::make_unique<Cameras>();
    for (CCameraAnalytics& camera : *cameras)
        camera.SetClock([] { return 1000u; });
    const bool taken = analytics::ReadGuardFile(path, *cameras);
    Require(taken == (bytes.size() % sizeof(tagGUARD_CAMERA) == 0));
    if (!taken)
        return;
    const size_t records = bytes.size() / sizeof(tagGUARD_CAMERA);
    for (size_t c = records; c < cameras->size(); ++c)
        Require((*cameras)[c].GetAreaCount() == 0 && (*cameras)[c].GetGateCount() == 0);
    for (const CCameraAnalytics& camera : *cameras)
        Require(camera.GetAreaCount() >= 0 && camera.GetAreaCount() <= CCameraAnalytics::kMaxAreas &&
                camera.GetGateCount() >= 0 && camera.GetGateCount() <= CCameraAnalytics::kMaxGates);
    // Written, read and written again: the page sends the same file both times.
    const fs::path first = folder / "guard.first";
    const fs::path second = folder / "guard.second";
    Require(analytics::WriteGuardFile(first, *cameras));
    auto again = std::make_unique<Cameras>();
    Require(analytics::ReadGuardFile(first, *again));
    Require(analytics::WriteGuardFile(second, *again));
    const std::string a = FileBytes(first);
    Require(a.size() == analytics::kGuardCameras * sizeof(tagGUARD_CAMERA));
    Require(a == FileBytes(second));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const fs::path folder = FuzzFolder() / "analytics";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An exact-size heap copy, so that a read past the file meets the sanitizer.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 3) {
    case 0:
        RulerFile(folder, bytes.data(), bytes.size());
        break;
    case 1:
        GuardFile(folder, bytes.data(), bytes.size(), false);
        break;
    default:
        GuardFile(folder, bytes.data(), bytes.size(), true);
        break;
    }
    return 0;
}
