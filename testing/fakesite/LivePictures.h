// The pictures the fake site sends and records: a short cycle of real H.263 pictures of a moving
// test pattern, coded once per picture size and shared by every camera (the cycle starts with a
// key frame, so each camera's stream decodes from its first frame), and the stored-frame bytes of
// one picture in either generation.
#pragma once

#include "platform/storerecords/SIBoxIndex.h"
#include "platform/tools/VTime.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace fakesite {

struct CodedPicture {
    std::vector<uint8_t> bytes;
    int frameType = 0; // 1 key, 3 dependent
};

class PictureCycle {
public:
    static constexpr int kDefaultLength = 15;

    // The cycle of width x height pictures, coded at the first call for that size and kept for the
    // life of the process. Null when the encoder refuses the size.
    static std::shared_ptr<const PictureCycle> Get(int width, int height, int length = kDefaultLength);
    // The one fixed picture of camera (0..15), CameraPicture coded as a key frame: a cycle of one,
    // coded at the first call for that size and camera. Null for another camera or a refused size.
    static std::shared_ptr<const PictureCycle> GetCameraPicture(int width, int height, int camera);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Length() const { return m_pictures.size(); }
    const CodedPicture& At(size_t index) const { return m_pictures[index % m_pictures.size()]; }
    size_t LargestPicture() const;

    // Building a cycle.
    void Append(CodedPicture picture) { m_pictures.push_back(std::move(picture)); }
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<CodedPicture> m_pictures;
};

// The colour of camera's fixed picture (0..15): sixteen colours far apart.
struct CameraColour {
    uint8_t r, g, b;
};
CameraColour CameraPictureColour(int camera);
// The mark of a camera in its fixed picture: the top kCameraMarkRows sixteenth of the picture is
// cut into 16 equal columns, all black but the camera's, which is white.
inline constexpr int kCameraMarkColumns = 16;
inline constexpr int kCameraMarkRows = 4; // the mark's height: a quarter of the picture
// Camera's fixed picture as YUY2 (BT.601 studio range, top-down): its colour under its mark.
std::vector<uint8_t> CameraPicture(int width, int height, int camera);

// One stored frame of a picture: a CVFrame2 (second generation) or, with firstGeneration, a
// CVFrame whose times are the GMT seconds of the time's own calendar. flags go into the header.
std::vector<uint8_t> MakeStoredFrame(const CodedPicture& picture, int camera, const CVTime& time,
                                     int sequence, bool firstGeneration, uint32_t flags = 0);

} // namespace fakesite
