// Motion detection of a recorder's cameras over the areas of their setup (MDSetupEx). Each
// picture (packed YUV 4:2:2, the camera's WIDTH x HEIGHT of the setup) is cut into square
// blocks, and each block's mean luma is compared with the same block of the camera's previous
// picture. A block whose mean moved by more than the camera's sensitivity has changed; an area
// reports motion when enough of its blocks changed. Sensor noise barely moves a block's mean, so
// a noisy but still scene stays quiet while a moving object changes whole blocks.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/imaging/ImageTypes.h"
#include "platform/imaging/MotionDetectionInfoEx.h"

#include <cstdint>
#include <vector>

class CMotionDetectionEx {
public:
    static constexpr int kDefaultBlock = 8;
    static constexpr int kDefaultSensitivity = 20; // used for a sensitivity of 0

    CMotionDetectionEx();
    virtual ~CMotionDetectionEx();

    // The setup the detector works from; callers copy a read setup into it (CopyData).
    MDSetupEx* GetSetup() { return &m_Setup; }

    // Prepares a camera for pictures of its setup size, in blocks of blockSize pixels (4..64;
    // another value takes 8), and forgets its previous picture. FALSE for a camera outside 0..15
    // or a setup without a usable size for it; the camera then detects nothing.
    BOOL InitMotionDetect(int blockSize, int camera);
    // Looks at one picture of a camera. The first picture after InitMotionDetect only becomes the
    // reference. TRUE when an area of the camera has at least level changed blocks (or half its
    // blocks, for an area smaller than that); changed (when given) then receives the rectangle
    // around the changed blocks of the areas that fired, else an empty one. A camera without
    // areas never reports motion.
    BOOL MotionDetect(const BYTE* picture, int camera, IMGRECT* changed, int level);

private:
    struct Camera {
        bool ready = false;
        bool primed = false;
        int width = 0;
        int height = 0;
        int block = kDefaultBlock;
        int columns = 0;
        int rows = 0;
        std::vector<uint8_t> reference; // mean luma per block of the previous picture
        std::vector<uint8_t> current;
    };

    static void BlockMeans(const BYTE* picture, const Camera& cam, std::vector<uint8_t>& means);

    MDSetupEx m_Setup{};
    Camera m_Cameras[MD_CAMERA_COUNT];
};
