// A motion setup record (MDSetup.dat) as a file or a site's setup gives it, after one byte that
// picks the detector's block size and level: a record that is taken must leave a detector that
// looks at pictures of its sizes, whatever its areas say, and names only places inside them.
#include "platform/imaging/MotionDetectionEx.h"
#include "platform/imaging/MotionDetectionInfoEx.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kMaxPixels = 352 * 288; // larger pictures take too long for a fuzzer

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int knob = data[0];
    // An exact-size heap copy, so that a read past the record meets the sanitizer.
    std::vector<uint8_t> bytes(data + 1, data + size);
    CMotionDetectionInfoEx info;
    if (!info.Load(bytes.data(), bytes.size()))
        return 0;
    CMotionDetectionEx detector;
    CMotionDetectionInfoEx::CopyData(detector.GetSetup(), info.GetData());
    for (int camera = 0; camera < MD_CAMERA_COUNT; ++camera) {
        const int w = info.GetData()->nWidth[camera];
        const int h = info.GetData()->nHeight[camera];
        if (static_cast<int64_t>(w) * h > kMaxPixels)
            continue;
        if (!detector.InitMotionDetect(knob & 0x3F, camera))
            continue;
        std::vector<BYTE> picture(static_cast<size_t>(w) * h * 2);
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<BYTE>(i * 31 + camera);
        IMGRECT where{};
        detector.MotionDetect(picture.data(), camera, &where, knob >> 6);
        for (auto& b : picture)
            b = static_cast<BYTE>(255 - b);
        if (detector.MotionDetect(picture.data(), camera, &where, knob >> 6) &&
            (where.left < 0 || where.top < 0 || where.right > w || where.bottom > h ||
             where.left >= where.right || where.top >= where.bottom))
            std::abort();
        info.UpdateSize(w > 2 ? (w / 2) & ~1 : 2, h > 1 ? h / 2 : 1, 8, camera);
    }
    return 0;
}
