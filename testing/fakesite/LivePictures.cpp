/*
 * Draws YUY2 test pictures, codes them with the H.263 encoder into cycles, and wraps one coded
 * picture as a stored frame. Two caches, each a static map behind its own mutex, hand out shared
 * const cycles, so a finished cycle is read without a lock. Both get their cycles from Code, which
 * fills them through Append and SetSize before anyone else can see them. MakeStoredFrame then puts
 * a header of either generation and the length fields around a picture.
 */
#include "testing/fakesite/LivePictures.h"

#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/storerecords/StoreRecords.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace fakesite {
namespace {

// A YUY2 test picture: a diagonal ramp moving with the picture number under a bright bar.
std::vector<uint8_t> TestPattern(int width, int height, int number) {
    // YUY2 packs two pixels into four bytes (Y U Y V), so width is expected to be even; 352 x 288
    // takes 202752 bytes.
    std::vector<uint8_t> yuy2(size_t(width) * size_t(height) * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            uint8_t* p = &yuy2[(size_t(y) * size_t(width) + size_t(x)) * 2];
            // The bar is 16 pixels wide, repeats every 192 and steps 16 to the left with each
            // picture: x 0 to 15 in picture 0, x 176 to 191 in picture 1. The ramp stays within 16
            // to 215, darker than the bar.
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

struct Yuv {
    uint8_t y, u, v;
};
// Integer arithmetic in 256ths. The chroma weights add up to zero, so a grey gets chroma 128;
// {235, 235, 235} comes out with luma 218 and {16, 16, 16} with 30.
Yuv ToYuv(CameraColour c) {
    const int y = (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256 + 16;
    const int u = (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256 + 128;
    const int v = (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256 + 128;
    return {static_cast<uint8_t>(y), static_cast<uint8_t>(u), static_cast<uint8_t>(v)};
}

// Codes pictures with one encoder: the first as a key frame, then as the encoder chooses.
std::shared_ptr<PictureCycle> Code(int width, int height, int keyInterval,
                                   const std::vector<std::vector<uint8_t>>& pictures) {
    // One encoder takes the whole list, because a dependent picture builds on those coded before
    // it. A refused size or a failed picture gives null, not a shortened cycle.
    CEngineEncoderH263 encoder;
    encoder.SetKeyFrameInterval(keyInterval);
    if (!encoder.Init(width, height, 60, plat::codec::kInputYuy2))
        return nullptr;
    auto made = std::make_shared<PictureCycle>();
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!encoder.Encode(pictures[i].data(),
                            i == 0 ? plat::codec::kEncodeKey : plat::codec::kEncodeChoice))
            return nullptr;
        made->Append({std::vector<uint8_t>(encoder.GetData(), encoder.GetData() + encoder.GetDataLength()),
                      encoder.GetFrameType()});
    }
    made->SetSize(width, height);
    return made;
}

// Low byte first: 1000 becomes E8 03 00 00.
void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::shared_ptr<const PictureCycle> PictureCycle::Get(int width, int height, int length) {
    static std::mutex lock;
    static std::map<std::tuple<int, int, int>, std::shared_ptr<const PictureCycle>> cycles;
    // Held while coding too, so callers that ask for the same cycle at once share one; callers for
    // other sizes wait meanwhile.
    std::lock_guard guard(lock);
    auto& cycle = cycles[{width, height, length}];
    // A failed coding leaves a null entry, which does not count as cached, so the next call tries
    // again.
    if (cycle)
        return cycle;
    if (length <= 0)
        return nullptr;
    std::vector<std::vector<uint8_t>> patterns;
    for (int i = 0; i < length; ++i)
        patterns.push_back(TestPattern(width, height, i));
    // The key interval is the cycle's length and At wraps round: with length 15, index 15 is
    // picture 0 again, a key frame that needs nothing from picture 14.
    cycle = Code(width, height, length, patterns);
    return cycle;
}

std::shared_ptr<const PictureCycle> PictureCycle::GetCameraPicture(int width, int height, int camera) {
    static std::mutex lock;
    static std::map<std::tuple<int, int, int>, std::shared_ptr<const PictureCycle>> pictures;
    // Refused before the map is touched, so a bad camera number leaves no entry.
    if (camera < 0 || camera >= kCameraMarkColumns)
        return nullptr;
    std::lock_guard guard(lock);
    auto& picture = pictures[{width, height, camera}];
    if (!picture)
        picture = Code(width, height, 1, {CameraPicture(width, height, camera)});
    return picture;
}

CameraColour CameraPictureColour(int camera) {
    static constexpr CameraColour kColours[kCameraMarkColumns] = {
        {200, 40, 40},  {40, 180, 40},   {40, 60, 200},   {210, 200, 40}, {40, 190, 190}, {190, 40, 190},
        {220, 130, 40}, {120, 120, 120}, {130, 60, 20},   {40, 110, 60},  {90, 40, 140},  {230, 150, 170},
        {150, 200, 90}, {40, 40, 90},    {170, 170, 230}, {100, 60, 60},
    };
    // The mask works because the column count is a power of two; it keeps the index inside the
    // table, so camera 16 gets the colour of camera 0.
    return kColours[camera & (kCameraMarkColumns - 1)];
}

std::vector<uint8_t> CameraPicture(int width, int height, int camera) {
    const Yuv field = ToYuv(CameraPictureColour(camera));
    const Yuv white = ToYuv({235, 235, 235});
    const Yuv black = ToYuv({16, 16, 16});
    const int markBottom = height / kCameraMarkRows;
    std::vector<uint8_t> yuy2(size_t(width) * size_t(height) * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            const bool mark = y < markBottom;
            // At width 352 a column is 22 pixels: camera 3 owns x 66 to 87, as 66 * 16 / 352 is 3
            // and 88 * 16 / 352 is 4.
            const bool own = x * kCameraMarkColumns / width == camera;
            const Yuv c = !mark ? field : own ? white : black;
            uint8_t* p = &yuy2[(size_t(y) * size_t(width) + size_t(x)) * 2];
            p[0] = p[2] = c.y;
            p[1] = c.u;
            p[3] = c.v;
        }
    }
    return yuy2;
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
    // The data is the picture's length, the picture and an audio length of zero: a picture of 1000
    // bytes gives 1008.
    const uint32_t dataLength = 4 + videoLength + 4;
    std::vector<uint8_t> bytes;
    if (firstGeneration) {
        // Zeroed first, since the header goes out as its memory image and fields not set below
        // must not carry stray bytes.
        tagBOX_INDEX header{};
        header.dwDataLen = dataLength;
        const int64_t seconds = time.GetGMTTimeT();
        header.FrameID.dwTime = static_cast<uint32_t>(seconds);
        header.FrameID.byCamera = static_cast<uint8_t>(camera);
        header.FrameID.bySequence = static_cast<uint8_t>(sequence);
        header.FrameID.byCSec = static_cast<uint8_t>(time.GetCSecPDay() % 100);
        // The frame names itself here, for a dependent picture as well as for a key frame.
        header.IFrameID = header.FrameID;
        header.dwFlags = flags;
        header.byCodecType = 151;
        header.byFrameType = static_cast<uint8_t>(picture.frameType);
        const auto* h = reinterpret_cast<const uint8_t*>(&header);
        bytes.assign(h, h + sizeof header);
    } else {
        CSIBoxIndex header;
        // This generation keeps the time as a day number and hundredths of a second within the
        // day, and its sequence number sits in the header, not in the frame's ID.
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
