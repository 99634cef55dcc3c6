#include "platform/imaging/JpegYuvInput.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::atomic<bool> g_yDataEvenIndex{true};
std::mutex g_headerLock;
BYTE* g_header = nullptr;

} // namespace

void JC_YDataIsEvenIndex(bool evenIndex) {
    g_yDataEvenIndex = evenIndex;
}

bool JC_IsYDataEvenIndex() {
    return g_yDataEvenIndex;
}

void PackedRowToComponents(const BYTE* packed, int width, BYTE* y, BYTE* cb, BYTE* cr) {
    if (!packed || !y || !cb || !cr || width <= 0)
        return;
    const bool even = g_yDataEvenIndex;
    // Offsets in a pair's four bytes: luma of the two pixels, Cb, Cr.
    const int y0 = even ? 0 : 1, y1 = even ? 2 : 3, u = even ? 1 : 0, v = even ? 3 : 2;
    int k = 0;
    for (; 2 * k + 1 < width; ++k) {
        const BYTE* q = packed + 4 * k;
        y[2 * k] = q[y0];
        y[2 * k + 1] = q[y1];
        cb[2 * k] = cb[2 * k + 1] = q[u];
        cr[2 * k] = cr[2 * k + 1] = q[v];
    }
    if (2 * k < width) {
        // The lone last pixel: its two bytes are a luma and the pair's first chroma byte (Cb in
        // either order); the Cr of the pair before it stands in.
        const BYTE* q = packed + 4 * k;
        y[2 * k] = q[even ? 0 : 1];
        cb[2 * k] = q[even ? 1 : 0];
        cr[2 * k] = k > 0 ? cr[2 * k - 1] : 128;
    }
}

void PackedRowToYCbCr(const BYTE* packed, int width, BYTE* ycbcr) {
    if (!packed || !ycbcr || width <= 0)
        return;
    // Through the component rows, so the two forms cannot disagree.
    static thread_local std::vector<BYTE> planes;
    planes.resize(3 * static_cast<size_t>(width));
    BYTE* py = planes.data();
    BYTE* pcb = py + width;
    BYTE* pcr = pcb + width;
    PackedRowToComponents(packed, width, py, pcb, pcr);
    for (int x = 0; x < width; ++x) {
        ycbcr[3 * x] = py[x];
        ycbcr[3 * x + 1] = pcb[x];
        ycbcr[3 * x + 2] = pcr[x];
    }
}

BYTE* JpegHeaderData() {
    std::lock_guard guard(g_headerLock);
    return g_header;
}

void JpegHeaderAlloc() {
    std::lock_guard guard(g_headerLock);
    if (!g_header)
        g_header = static_cast<BYTE*>(std::calloc(kJpegHeaderSize, 1));
}

void JpegHeaderFree() {
    std::lock_guard guard(g_headerLock);
    std::free(g_header);
    g_header = nullptr;
}

bool JpegHeaderRead(FILE* stream) {
    JpegHeaderAlloc();
    std::lock_guard guard(g_headerLock);
    if (!g_header || !stream)
        return false;
    return std::fread(g_header, 1, kJpegHeaderSize, stream) == kJpegHeaderSize;
}
