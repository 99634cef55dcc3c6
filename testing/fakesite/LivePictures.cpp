#include "testing/fakesite/LivePictures.h"

#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/storerecords/StoreRecords.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace fakesite {
namespace {

// A YUY2 test picture: a diagonal ramp moving with the picture number under a bright bar.
std::vector<uint8_t> TestPattern(int width, int height, int number) {
    std::vector<uint8_t> yuy2(size_t(width) * size_t(height) * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            uint8_t* p = &yuy2[(size_t(y) * size_t(width) + size_t(x)) * 2];
            const bool bar = (x / 16 + number) % 12 == 0;
            const auto luma = static_cast<uint8_t>(bar ? 235 : 16 + ((x + y + number * 4) % 200));
            p[0] = luma;
            p[1] = static_cast<uint8_t>(128 + (y % 64) - 32);
            p[2] = luma;
            p[3] = static_cast<uint8_t>(128 + (x % 64) - 32);
        }
    }
    return yuy2;
}

void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::shared_ptr<const PictureCycle> PictureCycle::Get(int width, int height, int length) {
    static std::mutex lock;
    static std::map<std::tuple<int, int, int>, std::shared_ptr<const PictureCycle>> cycles;
    std::lock_guard guard(lock);
    auto& cycle = cycles[{width, height, length}];
    if (cycle)
        return cycle;
    CEngineEncoderH263 encoder;
    encoder.SetKeyFrameInterval(length);
    if (length <= 0 || !encoder.Init(width, height, 60, plat::codec::kInputYuy2))
        return nullptr;
    auto made = std::make_shared<PictureCycle>();
    made->m_width = width;
    made->m_height = height;
    for (int i = 0; i < length; ++i) {
        const std::vector<uint8_t> pattern = TestPattern(width, height, i);
        if (!encoder.Encode(pattern.data(), i == 0 ? plat::codec::kEncodeKey : plat::codec::kEncodeChoice))
            return nullptr;
        made->m_pictures.push_back(
            {std::vector<uint8_t>(encoder.GetData(), encoder.GetData() + encoder.GetDataLength()),
             encoder.GetFrameType()});
    }
    cycle = made;
    return cycle;
}

size_t PictureCycle::LargestPicture() const {
    size_t largest = 0;
    for (const auto& p : m_pictures)
        largest = std::max(largest, p.bytes.size());
    return largest;
}

std::vector<uint8_t> MakeStoredFrame(const CodedPicture& picture, int camera, const CVTime& time,
                                     int sequence, bool firstGeneration, uint32_t flags) {
    const auto videoLength = static_cast<uint32_t>(picture.bytes.size());
    const uint32_t dataLength = 4 + videoLength + 4;
    std::vector<uint8_t> bytes;
    if (firstGeneration) {
        tagBOX_INDEX header{};
        header.dwDataLen = dataLength;
        const int64_t seconds = time.GetGMTTimeT();
        header.FrameID.dwTime = static_cast<uint32_t>(seconds);
        header.FrameID.byCamera = static_cast<uint8_t>(camera);
        header.FrameID.bySequence = static_cast<uint8_t>(sequence);
        header.FrameID.byCSec = static_cast<uint8_t>(time.GetCSecPDay() % 100);
        header.IFrameID = header.FrameID;
        header.dwFlags = flags;
        header.byCodecType = 151;
        header.byFrameType = static_cast<uint8_t>(picture.frameType);
        const auto* h = reinterpret_cast<const uint8_t*>(&header);
        bytes.assign(h, h + sizeof header);
    } else {
        CSIBoxIndex header;
        header.FrameID.Set(static_cast<uint32_t>(time.GetTotalDay()),
                           static_cast<uint32_t>(time.GetCSecPDay()), static_cast<uint8_t>(camera));
        header.IFrameID = header.FrameID;
        header.dwFlags = flags;
        header.dwDataLen = dataLength;
        header.byCodecType = 151;
        header.byFrameType = static_cast<uint8_t>(picture.frameType);
        header.bySequence = static_cast<uint8_t>(sequence);
        const auto* h = reinterpret_cast<const uint8_t*>(&header);
        bytes.assign(h, h + sizeof header);
    }
    PutLe32(bytes, videoLength);
    bytes.insert(bytes.end(), picture.bytes.begin(), picture.bytes.end());
    PutLe32(bytes, 0); // no audio
    return bytes;
}

} // namespace fakesite
