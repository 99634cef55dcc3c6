#include "BlockMotionDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CBlockMotionDetector::FreePlanes() {
    m_background.Free();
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

namespace {

// Cells of 2 x 2 pixels of a packed 4:2:2 picture (two bytes a pixel, grey the first): one cell
// row from its two picture rows and the background's, eight cells at a time, with no running sums
// between the rows. A cell is at most 4 x 255 either way, so the 16-bit sums are exact.
void CellRowFromPairs(const uint8_t* src0, const uint8_t* src1, const uint8_t* bg0, const uint8_t* bg1,
                      int16_t* cells, int cellCols) {
    int cx = 0;
#if defined(__SSE2__)
    const __m128i grey = _mm_set1_epi16(0x00FF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    for (; cx + 8 <= cellCols; cx += 8) {
        const uint8_t* a = src0 + 4 * static_cast<size_t>(cx);
        const uint8_t* b = src1 + 4 * static_cast<size_t>(cx);
        const auto load = [](const uint8_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        // Grey of pixels 0-7 and 8-15, the two rows added.
        const __m128i first = _mm_add_epi16(_mm_and_si128(load(a), grey), _mm_and_si128(load(b), grey));
        const __m128i second =
            _mm_add_epi16(_mm_and_si128(load(a + 16), grey), _mm_and_si128(load(b + 16), grey));
        const __m128i back0 = load(bg0 + 2 * static_cast<size_t>(cx));
        const __m128i back1 = load(bg1 + 2 * static_cast<size_t>(cx));
        const __m128i backFirst =
            _mm_add_epi16(_mm_unpacklo_epi8(back0, zero), _mm_unpacklo_epi8(back1, zero));
        const __m128i backSecond =
            _mm_add_epi16(_mm_unpackhi_epi8(back0, zero), _mm_unpackhi_epi8(back1, zero));
        // Neighbouring pixels' differences added into cells, four to a register, then narrowed.
        const __m128i cellsFirst = _mm_madd_epi16(_mm_sub_epi16(first, backFirst), ones);
        const __m128i cellsSecond = _mm_madd_epi16(_mm_sub_epi16(second, backSecond), ones);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + cx), _mm_packs_epi32(cellsFirst, cellsSecond));
    }
#endif
    for (; cx < cellCols; ++cx) {
        const size_t x = 2 * static_cast<size_t>(cx);
        cells[cx] = static_cast<int16_t>(src0[2 * x] + src0[2 * x + 2] + src1[2 * x] + src1[2 * x + 2] -
                                         bg0[x] - bg0[x + 1] - bg1[x] - bg1[x + 1]);
    }
}

// Each cell's difference replaced by its score: 0, 1 above the first threshold, 2 above the
// second as well (thresholds of 0..65536 against magnitudes of 0..32768).
void ScoreCells(int16_t* cells, size_t count, int first, int second) {
    // No magnitude exceeds 65535, so a threshold held there answers the same.
    const auto limit = [](int t) { return static_cast<uint16_t>(std::min(t, 65535)); };
    const uint16_t t1 = limit(first), t2 = limit(second);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    const __m128i v1 = _mm_set1_epi16(static_cast<int16_t>(t1)),
                  v2 = _mm_set1_epi16(static_cast<int16_t>(t2));
    for (; i + 8 <= count; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        // The magnitude as an unsigned 16-bit value (-32768 gives 32768); it exceeds a threshold
        // when the saturated difference is not zero; each "not above" takes one from two.
        const __m128i m = _mm_max_epi16(c, _mm_sub_epi16(zero, c));
        const __m128i notAbove1 = _mm_cmpeq_epi16(_mm_subs_epu16(m, v1), zero);
        const __m128i notAbove2 = _mm_cmpeq_epi16(_mm_subs_epu16(m, v2), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i),
                         _mm_add_epi16(_mm_add_epi16(two, notAbove1), notAbove2));
    }
#endif
    for (; i < count; ++i) {
        const int magnitude = std::abs(static_cast<int>(cells[i]));
        cells[i] = static_cast<int16_t>((magnitude > t1) + (magnitude > t2));
    }
}

// The differences of one row of 2-pixel cells into the cell row's running sums; Step is the
// bytes per pixel when known at compile time (0: given at run time).
template <int Step>
void SumPairs(const uint8_t* src, const uint8_t* bg, int32_t* sums, int cellCols, size_t step) {
    const size_t s = Step > 0 ? static_cast<size_t>(Step) : step;
    for (int cx = 0; cx < cellCols; ++cx) {
        const size_t x = 2 * static_cast<size_t>(cx);
        sums[cx] += (src[x * s] - bg[x]) + (src[(x + 1) * s] - bg[x + 1]);
    }
}

} // namespace

void CBlockMotionDetector::Difference(const uint8_t* image, int width, int bpp, const analytics::Rect& rect) {
    m_background.Allocate(m_w, m_h);
    m_cells.Allocate(m_w / m_cellW, m_h / m_cellH);
    if (m_background.IsEmpty() || m_cells.IsEmpty())
        return;
    const int rows = std::min(rect.Height(), m_h);
    const int cellCols = m_cells.Width();
    const int cellRows = m_cells.Height();
    const size_t step = static_cast<size_t>(bpp);
    const auto pictureRow = [&](int y) {
        return image + (static_cast<size_t>(rect.top + y) * width + static_cast<size_t>(rect.left)) * step;
    };
    if (m_cellW == 2 && m_cellH == 2 && bpp == 2) {
        // The cells of the client's own pictures, cell row by cell row.
        for (int cy = 0; cy < std::min(rows / 2, cellRows); ++cy)
            CellRowFromPairs(pictureRow(2 * cy), pictureRow(2 * cy + 1), m_background.Row(2 * cy),
                             m_background.Row(2 * cy + 1), m_cells.Row(cy), cellCols);
        return;
    }
    // One pass: each row's differences go into the running sums of its cell row (32 bits), which
    // are stored once the cell row is complete. Pixels beyond the last whole cell take no part.
    m_rowSums.assign(static_cast<size_t>(cellCols), 0);
    for (int y = 0; y < std::min(rows, cellRows * m_cellH); ++y) {
        const uint8_t* src = pictureRow(y);
        const uint8_t* bg = m_background.Row(y);
        int32_t* sums = m_rowSums.data();
        if (m_cellW == 2 && bpp == 1)
            SumPairs<1>(src, bg, sums, cellCols, step);
        else if (m_cellW == 2 && bpp == 2)
            SumPairs<2>(src, bg, sums, cellCols, step);
        else if (m_cellW == 2)
            SumPairs<0>(src, bg, sums, cellCols, step);
        else
            for (int cx = 0, x = 0; cx < cellCols; ++cx)
                for (int k = 0; k < m_cellW; ++k, ++x)
                    sums[cx] += src[static_cast<size_t>(x) * step] - bg[x];
        if (y % m_cellH == m_cellH - 1) {
            int16_t* cell = m_cells.Row(y / m_cellH);
            for (int cx = 0; cx < cellCols; ++cx) {
                cell[cx] = static_cast<int16_t>(sums[cx]);
                sums[cx] = 0;
            }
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
    // A whole magnitude exceeds a threshold t >= 0 exactly when it exceeds floor(t); cells fit in
    // 16 bits, so larger thresholds are held at 65536. The score is then (m > i1) + (m > i2).
    const auto whole = [](float t) {
        return t >= 65536.0f ? 65536 : static_cast<int>(std::floor(std::max(t, 0.0f)));
    };
    const int i1 = whole(t1);
    const int i2 = whole(t2);
    ScoreCells(m_cells.Data(), m_cells.Size(), i1, i2);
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
    // Per block row: the scores of its cell rows summed column by column, then over each block. A
    // column of a block holds at most 2 x kMaxBlock, so 16 bits hold its sum.
    const int used = columns * m_blockW;
    m_columnSums.resize(static_cast<size_t>(used));
    int16_t* sums = m_columnSums.data();
    int active = 0;
    for (int by = 0; by < rows; ++by) {
        std::fill(sums, sums + used, int16_t{0});
        for (int dy = 0; dy < m_blockH; ++dy) {
            const int16_t* cell = m_cells.Row(by * m_blockH + dy);
            for (int x = 0; x < used; ++x)
                sums[x] = static_cast<int16_t>(sums[x] + cell[x]);
        }
        int16_t* block = m_blocks.Row(by);
        for (int bx = 0; bx < columns; ++bx) {
            int sum = 0;
            for (int dx = 0; dx < m_blockW; ++dx)
                sum += sums[bx * m_blockW + dx];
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
