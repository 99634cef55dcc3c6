// Frame bytes as a site sends them: the first byte picks the generation the receiver expects,
// the rest is the frame. Bytes the check passes must be safe for every accessor and for the
// conversion to the second generation; bytes it refuses must still not lead an accessor astray.
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t g_sum = 0;

void Touch(const BYTE* p, long n) {
    if (n < 0)
        std::abort();
    for (long i = 0; p && i < n; ++i)
        g_sum += p[i];
}

void TouchFrame2(CVFrame2& frame) {
    BYTE* p = nullptr;
    long n = 0;
    frame.GetImgData(&p, &n);
    Touch(p, n);
    frame.GetVideoBuffer(&p, &n);
    Touch(p, n);
    frame.GetAudioBuffer(&p, &n);
    Touch(p, n);
    frame.GetFrameBuffer(&p, &n);
    Touch(p, n);
    frame.GetBuffer(&p, &n);
    Touch(p, n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint32_t versions[] = {VF_VERSION_1, VF_VERSION_2, 0x300};
    const uint32_t version = versions[data[0] % 3];
    const size_t length = size - 1;
    // An exact-size heap copy, so that a read past the frame meets the sanitizer.
    BYTE* bytes = new BYTE[length]; // a zero-length array is valid, and any read of it is caught
    if (length)
        std::memcpy(bytes, data + 1, length);
    const long check = CheckFrameBuffer(bytes, length, version);

    CVFrame2 frame2;
    frame2.Create(bytes, static_cast<long>(length), 1);
    TouchFrame2(frame2);

    CVFrame frame1;
    frame1.SetBuffer(bytes, static_cast<long>(length), 1);
    long n = 0;
    BYTE* p = frame1.GetVideoData(&n);
    Touch(p, n);
    p = frame1.GetAudioData(&n);
    Touch(p, n);

    CVFrame2 converted;
    const int result = CVFrame2::Convert(&frame1, &converted, nullptr);
    if (version == VF_VERSION_1 && check == VS_OK) {
        // A sound first-generation frame always converts to a sound second-generation one.
        BYTE* out = nullptr;
        long outLength = 0;
        converted.GetBuffer(&out, &outLength);
        if (result != 1 || CheckFrameBuffer(out, static_cast<size_t>(outLength), VF_VERSION_2) != VS_OK)
            std::abort();
    }
    TouchFrame2(converted);
    delete[] bytes;
    return 0;
}
