// Block-motion detection over one grey area: the picture minus a background, summed into cells of
// cw x ch pixels, each cell scored against the measured noise, cells gathered into blocks of
// W x H cells, and the active blocks labelled into objects.
#pragma once

#include "AnalyticsGeometry.h"
#include "ObjectDetector.h"
#include "Planes.h"

#include <cstdint>
#include <vector>

class CBlockMotionDetector : public CObjectDetector {
public:
    static constexpr int kMinBlock = 5;
    static constexpr int kMaxBlock = 50;
    static constexpr float kMinSensitivity = 0.1f;
    static constexpr float kMaxSensitivity = 0.97f;
    static constexpr float kDefaultSensitivity = 0.5f;

    explicit CBlockMotionDetector(int blockSize = 10) : m_blockW(blockSize), m_blockH(blockSize) {}

    int Detect() override;

    // Stores the area size and frees every plane (they are rebuilt on the next use).
    void SetAreaSize(int w, int h);
    int GetAreaWidth() const { return m_w; }
    int GetAreaHeight() const { return m_h; }
    void SetCellSize(int cw, int ch);
    int GetCellWidth() const { return m_cellW; }
    int GetCellHeight() const { return m_cellH; }
    void GetBlockSize(int& w, int& h) const {
        w = m_blockW;
        h = m_blockH;
    }
    int GetBlockWidth() const { return m_blockW; }
    int GetBlockHeight() const { return m_blockH; }
    void SetBlockSize(int w, int h);
    float GetSensitivity() const { return m_sensitivity; }
    // A value that is not finite takes the default; others are held in 0.1..0.97.
    void SetSensitivity(float f);
    void SetThreshold(int t) { m_threshold = t; }
    float GetNoise() const { return m_noise; }

    // Copies a whole w x h grey plane as the background.
    void SetBackground(const uint8_t* grey);
    // The picture's area (first byte of each pixel) minus the background, into the cell plane.
    void Difference(const uint8_t* image, int width, int bpp, const analytics::Rect& rect);
    void ComputeNoise();

    // The block plane after Detect: per block 0, or the size of the object it belongs to.
    const CShortPlane& Blocks() const { return m_blocks; }

protected:
    void FreePlanes();
    void CopyBackground(const uint8_t* image, int width, int bpp, const analytics::Rect& rect);
    void Label();

    CBytePlane m_background;
    CShortPlane m_cells;
    CShortPlane m_blocks;
    std::vector<int32_t> m_rowSums;    // sums of the cell row being filled
    std::vector<int16_t> m_columnSums; // scores of a block row's cells, column by column
    int m_w = 0;
    int m_h = 0;
    int m_cellW = 2;
    int m_cellH = 2;
    int m_blockW;
    int m_blockH;
    int m_threshold = 10;
    float m_noise = 0.0f;
    float m_sensitivity = kDefaultSensitivity;
};
