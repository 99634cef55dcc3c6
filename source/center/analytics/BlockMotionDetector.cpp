#include "BlockMotionDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

void CBlockMotionDetector::FreePlanes() {
    m_background.Free();
    m_difference.Free();
    m_cells.Free();
    m_blocks.Free();
}

void CBlockMotionDetector::SetAreaSize(int w, int h) {
    m_w = std::max(w, 0);
    m_h = std::max(h, 0);
    FreePlanes();
}

void CBlockMotionDetector::SetCellSize(int cw, int ch) {
    m_cellW = std::max(cw, 1);
    m_cellH = std::max(ch, 1);
    FreePlanes();
}

void CBlockMotionDetector::SetBlockSize(int w, int h) {
    m_blockW = std::clamp(w, kMinBlock, kMaxBlock);
    m_blockH = std::clamp(h, kMinBlock, kMaxBlock);
    m_blocks.Free();
}

void CBlockMotionDetector::SetSensitivity(float f) {
    if (!std::isfinite(f))
        f = kDefaultSensitivity;
    m_sensitivity = std::clamp(f, kMinSensitivity, kMaxSensitivity);
}

void CBlockMotionDetector::SetBackground(const uint8_t* grey) {
    m_background.Allocate(m_w, m_h);
    if (!m_background.IsEmpty())
        std::memcpy(m_background.Data(), grey, m_background.Size());
}

void CBlockMotionDetector::CopyBackground(const uint8_t* image, int width, int bpp,
                                          const analytics::Rect& rect) {
    m_background.Allocate(m_w, m_h);
    if (m_background.IsEmpty())
        return;
    const int rows = std::min(rect.Height(), m_background.Height());
    const int cols = std::min(rect.Width(), m_background.Width());
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src =
            image + (static_cast<size_t>(rect.top + y) * width + static_cast<size_t>(rect.left)) * bpp;
        uint8_t* dst = m_background.Row(y);
        for (int x = 0; x < cols; ++x)
            dst[x] = src[static_cast<size_t>(x) * bpp];
    }
}

void CBlockMotionDetector::Difference(const uint8_t* image, int width, int bpp, const analytics::Rect& rect) {
    m_background.Allocate(m_w, m_h);
    m_difference.Allocate(m_w, m_h);
    m_cells.Allocate(m_w / m_cellW, m_h / m_cellH);
    if (m_difference.IsEmpty())
        return;
    const int rows = std::min(rect.Height(), m_h);
    const int cols = std::min(rect.Width(), m_w);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src =
            image + (static_cast<size_t>(rect.top + y) * width + static_cast<size_t>(rect.left)) * bpp;
        const uint8_t* bg = m_background.Row(y);
        int16_t* diff = m_difference.Row(y);
        for (int x = 0; x < cols; ++x)
            diff[x] = static_cast<int16_t>(src[static_cast<size_t>(x) * bpp] - bg[x]);
    }
    if (m_cells.IsEmpty())
        return;
    // Pixels beyond the last whole cell take no part.
    for (int cy = 0; cy < m_cells.Height(); ++cy) {
        int16_t* cell = m_cells.Row(cy);
        for (int cx = 0; cx < m_cells.Width(); ++cx) {
            int32_t sum = 0;
            for (int dy = 0; dy < m_cellH; ++dy) {
                const int16_t* diff = m_difference.Row(cy * m_cellH + dy) + cx * m_cellW;
                for (int dx = 0; dx < m_cellW; ++dx)
                    sum += diff[dx];
            }
            cell[cx] = static_cast<int16_t>(sum);
        }
    }
}

void CBlockMotionDetector::ComputeNoise() {
    const size_t n = m_cells.Size();
    if (n == 0)
        return;
    int64_t sum = 0;
    int64_t squares = 0;
    const int16_t* cells = m_cells.Data();
    for (size_t i = 0; i < n; ++i) {
        sum += cells[i];
        squares += static_cast<int64_t>(cells[i]) * cells[i];
    }
    const float mean = static_cast<float>(sum) / static_cast<float>(n);
    const float meanSquare = static_cast<float>(squares) / static_cast<float>(n);
    m_noise = std::sqrt(std::max(meanSquare - mean * mean, 0.0f));
}

int CBlockMotionDetector::Detect() {
    ClearObjects();
    if (m_cells.IsEmpty())
        return 0;
    const float t1 = static_cast<float>(m_threshold) * m_noise;
    const float t2 = static_cast<float>(2 * m_threshold) * m_noise;
    int16_t* cells = m_cells.Data();
    for (size_t i = 0; i < m_cells.Size(); ++i) {
        const float magnitude = static_cast<float>(std::abs(static_cast<int>(cells[i])));
        cells[i] = magnitude > t2 ? 2 : (magnitude > t1 ? 1 : 0);
    }
    const int columns = m_cells.Width() / m_blockW;
    const int rows = m_cells.Height() / m_blockH;
    if (columns <= 0 || rows <= 0)
        return 0;
    m_blocks.Allocate(columns, rows);
    if (m_blocks.Width() != columns || m_blocks.Height() != rows) {
        m_blocks.Free();
        m_blocks.Allocate(columns, rows);
    }
    const int16_t threshold = static_cast<int16_t>(static_cast<float>(m_blockW * m_blockH) * m_sensitivity);
    int active = 0;
    for (int by = 0; by < rows; ++by) {
        int16_t* block = m_blocks.Row(by);
        for (int bx = 0; bx < columns; ++bx) {
            int sum = 0;
            for (int dy = 0; dy < m_blockH; ++dy) {
                const int16_t* cell = m_cells.Row(by * m_blockH + dy) + bx * m_blockW;
                for (int dx = 0; dx < m_blockW; ++dx)
                    sum += cell[dx];
            }
            block[bx] = sum > threshold ? 1 : 0;
            active += block[bx];
        }
    }
    if (active > 0)
        Label();
    return active;
}

void CBlockMotionDetector::Label() {
    const int columns = m_blocks.Width();
    const int rows = m_blocks.Height();
    // Neighbours in the order up-left, up, up-right, left, right, down-left, down, down-right.
    static constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    std::vector<analytics::Point> stack;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (*m_blocks.At(x, y) != 1)
                continue;
            int count = 0;
            analytics::Rect box{x, y, x, y};
            *m_blocks.At(x, y) = -1;
            stack.assign(1, analytics::Point{x, y});
            while (!stack.empty()) {
                const analytics::Point p = stack.back();
                stack.pop_back();
                ++count;
                box.left = std::min(box.left, p.x);
                box.right = std::max(box.right, p.x);
                box.top = std::min(box.top, p.y);
                box.bottom = std::max(box.bottom, p.y);
                for (int k = 0; k < 8; ++k) {
                    int16_t* n = m_blocks.At(p.x + kDx[k], p.y + kDy[k]);
                    if (n != nullptr && *n == 1) {
                        *n = -1;
                        stack.push_back(analytics::Point{p.x + kDx[k], p.y + kDy[k]});
                    }
                }
            }
            int64_t sumX = 0;
            int64_t sumY = 0;
            for (int by = box.top; by <= box.bottom; ++by)
                for (int bx = box.left; bx <= box.right; ++bx) {
                    int16_t* b = m_blocks.At(bx, by);
                    if (*b == -1) {
                        *b = static_cast<int16_t>(count);
                        sumX += bx;
                        sumY += by;
                    }
                }
            AddObject(count, analytics::Point{static_cast<int>(sumX / count), static_cast<int>(sumY / count)},
                      box);
        }
    }
}
