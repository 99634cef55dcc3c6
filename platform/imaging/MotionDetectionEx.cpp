/*
 * Finds motion by comparing the mean luma of square blocks between successive pictures of one
 * camera. InitMotionDetect lays out the camera's block grid from the size in m_Setup and must
 * succeed before MotionDetect will look at its pictures. Each accepted picture is averaged into
 * current, compared with reference inside the configured areas, and then becomes the reference
 * itself. The grid is fixed at initialisation, while areas and sensitivity are read from m_Setup
 * on each call. Nothing here locks.
 */
#include "platform/imaging/MotionDetectionEx.h"

#include <algorithm>
#include <cstdlib>

CMotionDetectionEx::CMotionDetectionEx() = default;
CMotionDetectionEx::~CMotionDetectionEx() = default;

BOOL CMotionDetectionEx::InitMotionDetect(int blockSize, int camera) {
    if (camera < 0 || camera >= MD_CAMERA_COUNT)
        return FALSE;
    Camera& cam = m_Cameras[camera];
    // The old grid is dropped before the size is checked, so a refused size does not leave the
    // previous one in use.
    cam = Camera{};
    const int width = m_Setup.nWidth[camera];
    const int height = m_Setup.nHeight[camera];
    if (width <= 0 || height <= 0 || !CMotionDetectionInfoEx::IsSetupSize(width, height))
        return FALSE;
    cam.width = width;
    cam.height = height;
    // A size outside 4..64 is replaced by the default, not moved to the nearest limit.
    cam.block = (blockSize >= 4 && blockSize <= 64) ? blockSize : kDefaultBlock;
    // Rounded up so that a partial block covers the remainder: width 100 with block 16 gives 7
    // columns, the last 4 pixels wide.
    cam.columns = (width + cam.block - 1) / cam.block;
    cam.rows = (height + cam.block - 1) / cam.block;
    const size_t blocks = static_cast<size_t>(cam.columns) * static_cast<size_t>(cam.rows);
    cam.reference.assign(blocks, 0);
    cam.current.assign(blocks, 0);
    cam.ready = true;
    return TRUE;
}

// means must already hold columns x rows entries. The 32-bit sums suffice, as the largest block
// adds up to 64 x 64 x 255 = 1044480.
void CMotionDetectionEx::BlockMeans(const BYTE* picture, const Camera& cam, std::vector<uint8_t>& means) {
    std::vector<uint32_t> sums(means.size(), 0);
    const size_t stride = static_cast<size_t>(cam.width) * 2;
    for (int y = 0; y < cam.height; ++y) {
        const BYTE* row = picture + static_cast<size_t>(y) * stride;
        uint32_t* blockRow = sums.data() + static_cast<size_t>(y / cam.block) * cam.columns;
        for (int x = 0; x < cam.width; ++x)
            blockRow[x / cam.block] += row[2 * static_cast<size_t>(x)]; // luma of packed Y0 U Y1 V
    }
    for (int by = 0; by < cam.rows; ++by) {
        // Edge blocks are divided by the pixels they really have; a full block's divisor would
        // make them too dark.
        const int h = std::min(cam.block, cam.height - by * cam.block);
        for (int bx = 0; bx < cam.columns; ++bx) {
            const int w = std::min(cam.block, cam.width - bx * cam.block);
            const size_t i = static_cast<size_t>(by) * cam.columns + bx;
            means[i] = static_cast<uint8_t>(sums[i] / static_cast<uint32_t>(w * h));
        }
    }
}

// level is the number of changed blocks an area needs to fire. changed may be null; otherwise it
// is cleared first, so it stays empty unless motion is found.
BOOL CMotionDetectionEx::MotionDetect(const BYTE* picture, int camera, IMGRECT* changed, int level) {
    if (changed)
        *changed = IMGRECT{0, 0, 0, 0};
    if (!picture || camera < 0 || camera >= MD_CAMERA_COUNT || !m_Cameras[camera].ready)
        return FALSE;
    Camera& cam = m_Cameras[camera];
    BlockMeans(picture, cam, cam.current);
    // The first picture has nothing to be compared with: against the zeroed reference, any bright
    // block would count as motion.
    if (!cam.primed) {
        cam.reference.swap(cam.current);
        cam.primed = true;
        return FALSE;
    }
    const int sensitivity =
        m_Setup.bySensitivity[camera] ? m_Setup.bySensitivity[camera] : kDefaultSensitivity;
    bool fired = false;
    // Starts inside out, so the first area that fires sets all four edges through min and max.
    IMGRECT box{cam.columns, cam.rows, 0, 0}; // in blocks
    for (int k = 0; k < MD_AREA_COUNT; ++k) {
        const IMGRECT& a = m_Setup.rcArea[k][camera];
        // A bottom of 0 ends the list; areas after it are not looked at.
        if (a.bottom == 0)
            break;
        // The blocks the area touches, within the picture.
        const int left = std::clamp<int>(a.left, 0, cam.width) / cam.block;
        const int top = std::clamp<int>(a.top, 0, cam.height) / cam.block;
        // The far edges round up and the near ones down: with block 16, an area from 20 to 40
        // takes blocks 1 and 2 (right is 55 / 16 = 3, excluded).
        const int right = (std::clamp<int>(a.right, 0, cam.width) + cam.block - 1) / cam.block;
        const int bottom = (std::clamp<int>(a.bottom, 0, cam.height) + cam.block - 1) / cam.block;
        if (right <= left || bottom <= top)
            continue;
        const int blocks = (right - left) * (bottom - top);
        // Capped at half the area's blocks, rounded up, so a small area can still fire: 6 blocks
        // at level 10 need 3.
        const int need = std::max(1, std::min(level > 0 ? level : 1, (blocks + 1) / 2));
        int count = 0;
        IMGRECT areaBox{right, bottom, left, top};
        for (int by = top; by < bottom; ++by) {
            for (int bx = left; bx < right; ++bx) {
                const size_t i = static_cast<size_t>(by) * cam.columns + bx;
                if (std::abs(static_cast<int>(cam.current[i]) - static_cast<int>(cam.reference[i])) >
                    sensitivity) {
                    ++count;
                    areaBox.left = std::min<LONG>(areaBox.left, bx);
                    areaBox.top = std::min<LONG>(areaBox.top, by);
                    areaBox.right = std::max<LONG>(areaBox.right, bx + 1);
                    areaBox.bottom = std::max<LONG>(areaBox.bottom, by + 1);
                }
            }
        }
        // Areas short of their need add nothing to the box, even if some of their blocks changed.
        if (count >= need) {
            fired = true;
            box.left = std::min(box.left, areaBox.left);
            box.top = std::min(box.top, areaBox.top);
            box.right = std::max(box.right, areaBox.right);
            box.bottom = std::max(box.bottom, areaBox.bottom);
        }
    }
    // Swapped whether or not motion was found, so slow changes of light are measured only from one
    // picture to the next.
    cam.reference.swap(cam.current);
    if (fired && changed) {
        // Blocks back to pixels, cut at the picture's edge: 7 columns of 16 give 112, held to a
        // width of 100.
        changed->left = box.left * cam.block;
        changed->top = box.top * cam.block;
        changed->right = std::min(box.right * cam.block, cam.width);
        changed->bottom = std::min(box.bottom * cam.block, cam.height);
    }
    return fired ? TRUE : FALSE;
}
