// A camera's guard record as AGuardSetup.Dat holds it, from the site: whatever its counts,
// rectangles, names and numbers say, reading it and processing pictures of its picture size and
// of a small size must stay inside the record and the pictures.
#include "source/center/analytics/CameraAnalytics.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tagGUARD_CAMERA record{};
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    auto camera = std::make_unique<CCameraAnalytics>();
    camera->SetClock([] { return 1000u; });
    camera->FromRecord(record);
    tagGUARD_CAMERA back;
    camera->ToRecord(back);
    const int w = camera->GetPictureWidth();
    const int h = camera->GetPictureHeight();
    std::vector<std::pair<int, int>> sizes = {{40, 30}};
    if (w > 0 && h > 0 && static_cast<int64_t>(w) * h <= 352 * 288)
        sizes.emplace_back(w, h);
    for (const auto& [pw, ph] : sizes) {
        std::vector<uint8_t> picture(static_cast<size_t>(pw) * ph * 2);
        for (int frame = 0; frame < 3; ++frame) {
            for (size_t i = 0; i < picture.size(); ++i)
                picture[i] = static_cast<uint8_t>(i * (frame + 1));
            camera->ProcessAny(picture.data(), pw, ph, 2);
            for (int g = 0; g < camera->GetGateCount(); ++g)
                camera->Gate(g).Process(picture.data(), pw, ph, 2);
        }
    }
    return 0;
}
