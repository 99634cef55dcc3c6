/*
 * Turns 16 camera rates into four rows of 30 slots, one row per chip. MakeCaptureChannelList
 * clears the tables, hands out cameras by falling rate with QSort, lays out each chip's share with
 * PlacePairs, gives leftover cameras the free slots and ends with MakeAccurateFps, which lends
 * slots that are still empty. CheckAssignedCh changes the rates themselves, so it affects a
 * schedule only when run before the build. The rows have no lock and only the lent marks are
 * atomic, so rows must not be read while another thread rebuilds them.
 */
#include "libs/capture/CaptureSchedule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

BYTE RateByte(int rate) {
    return static_cast<BYTE>(std::clamp(rate, 0, 255));
}

} // namespace

CCaptureSchedule& CCaptureSchedule::Shared() {
    // Never deleted, so it stays valid for threads still reading it while the process exits.
    static CCaptureSchedule* schedule = [] {
        auto* s = new CCaptureSchedule;
        for (auto& row : s->m_rows)
            std::fill(std::begin(row), std::end(row), kEmpty);
        for (auto& lent : s->m_lent)
            lent.store(kEmpty);
        std::memset(s->m_assignments, 0, sizeof(s->m_assignments));
        return s;
    }();
    return *schedule;
}

int CCaptureSchedule::Slot(int chip, int slot) const {
    if (chip < 0 || chip >= kChips || slot < 0 || slot >= kSlots)
        return kEmpty;
    return m_rows[chip][slot];
}

const int* CCaptureSchedule::Row(int chip) const {
    return chip >= 0 && chip < kChips ? m_rows[chip] : nullptr;
}

int CCaptureSchedule::LentCamera(int chip) const {
    return chip >= 0 && chip < kChips ? m_lent[chip].load(std::memory_order_relaxed) : kEmpty;
}

CCaptureSchedule::Assignment CCaptureSchedule::GetAssignment(int chip, int index) const {
    if (chip < 0 || chip >= kChips || index < 0 || index >= kCameras)
        return Assignment{0, 0};
    return m_assignments[chip][index];
}

void CCaptureSchedule::CheckAssignedCh(int rates[kCameras]) {
    if (!rates)
        return;
    int64_t sum = 0;
    for (int c = 0; c < kCameras; ++c)
        sum += std::max(rates[c], 0);
    if (sum >= kBoardTotal)
        return;
    // Two cameras at 30 add up to 60, so both become 29 and leave a slot free; four at 30 reach
    // 120 and stay.
    for (int c = 0; c < kCameras; ++c) {
        if (rates[c] >= kSlots)
            rates[c] = kSlots - 1;
    }
}

// The first pair is the pivot, and its place is the hole that pairs are moved into from either
// end. Equal rates can change order: (0,10), (1,10), (2,20) comes out as cameras 2, 1, 0. The left
// part is sorted by recursion, the right by the loop.
void CCaptureSchedule::QSort(int a[][2], int low, int high) {
    if (!a || low < 0)
        return;
    while (low < high) {
        const int pivot[2] = {a[low][0], a[low][1]};
        int i = low;
        int j = high;
        while (i < j) {
            while (i < j && !(a[j][1] > pivot[1]))
                --j;
            if (i != j) {
                a[i][0] = a[j][0];
                a[i][1] = a[j][1];
                ++i;
            }
            while (i < j && !(a[i][1] < pivot[1]))
                ++i;
            if (i != j) {
                a[j][0] = a[i][0];
                a[j][1] = a[i][1];
                --j;
            }
        }
        a[i][0] = pivot[0];
        a[i][1] = pivot[1];
        if (low < i)
            QSort(a, low, i - 1);
        low = i + 1;
    }
}

int CCaptureSchedule::GetSmallerCh(const int row[kSlots], int* count) {
    int top = kEmpty;
    int n = 0;
    if (row) {
        for (int s = 0; s < kSlots; ++s) {
            // A higher camera restarts the count: slots 3, 7, 7, 2 and the rest empty give camera
            // 7 with count 2.
            if (row[s] > top) {
                top = row[s];
                n = 0;
            }
            if (row[s] == top && top != kEmpty)
                ++n;
        }
    }
    if (count)
        *count = n;
    return top;
}

// Spreads a chip's cameras over its 30 slots, from its last appended camera back to its first:
// each camera starts at its own offset and steps by about 30 / rate, taking the next free slot.
void CCaptureSchedule::PlacePairs(int chip, const int pairs[][2], int last) {
    int* row = m_rows[chip];
    for (int m = last; m >= 0; --m) {
        const int camera = pairs[m][0];
        const int f = pairs[m][1];
        if (f <= 0)
            continue;
        int step = kSlots / f;
        // Rounds up when the remainder is more than half the rate: 8 gives 3 remainder 6, so 4,
        // while 7 gives 4 remainder 2 and stays 4.
        if (kSlots % f != 0 && f / (kSlots % f) < 2)
            ++step;
        // The first camera starts at slot 0 though it is placed last. A rate of 1 spreads starts
        // by 4, but eight places from the end that would be 32, so 8 is used.
        int h;
        if (m == 0)
            h = 0;
        else if (f == 1)
            h = (last - m) * 4 >= kSlots ? last - m : (last - m) * 4;
        else
            h = last - m;
        int filled = 0;
        // A rate above 30 leaves nothing to fill after 30 turns (such a camera is alone on its
        // chip, and the fill below completes it), so the turns stop there.
        const int turns = std::min(f, kSlots);
        for (int turn = 0; turn < turns; ++turn) {
            if (h >= kSlots)
                h = 0;
            int slot = h;
            for (int tries = 0; tries < kSearchTries; ++tries) {
                if (row[slot] == kEmpty) {
                    row[slot] = camera;
                    ++filled;
                    break;
                }
                // Past the last slot the search goes back to where it started, not to slot 0.
                slot = slot + 1 < kSlots ? slot + 1 : h;
            }
            h += f == 1 ? 2 : step;
        }
        // Turns whose search met only taken slots are made up here from the lowest free ones.
        for (int slot = 0; slot < kSlots && filled < f; ++slot) {
            if (row[slot] == kEmpty) {
                row[slot] = camera;
                ++filled;
            }
        }
    }
}

void CCaptureSchedule::MakeCaptureChannelList(const int rates[kCameras]) {
    if (!rates)
        return;
    int remaining[kCameras];
    std::copy(rates, rates + kCameras, remaining);
    std::memset(m_assignments, 0, sizeof(m_assignments));
    for (auto& row : m_rows)
        std::fill(std::begin(row), std::end(row), kEmpty);
    for (auto& lent : m_lent)
        lent.store(kEmpty, std::memory_order_relaxed);

    int r = kCameras;
    int extras = 0;
    for (int k = 0; k < kChips; ++k) {
        int sorted[kCameras][2];
        for (int c = 0; c < kCameras; ++c) {
            sorted[c][0] = c;
            sorted[c][1] = remaining[c];
        }
        QSort(sorted, 0, kCameras - 1);

        int chipPairs[kCameras][2];
        chipPairs[0][0] = sorted[0][0];
        chipPairs[0][1] = sorted[0][1];
        m_assignments[k][0] = Assignment{RateByte(sorted[0][1]), static_cast<BYTE>(sorted[0][0])};
        remaining[sorted[0][0]] = 0;
        int64_t sum = sorted[0][1];

        // r is the last sorted index that can hold an unplaced camera: 15 for chip 0, then 11 if
        // chip 0 took four. When 16 cameras at rate 1 all fit on chip 0, it falls to -1 and is set
        // to 0.
        r = r - 1 - extras;
        if (r < 0 || r > kCameras)
            r = 0;
        int appended = 0;
        for (int i = 1; i <= r && i < kCameras; ++i) {
            const int rate = sorted[i][1];
            // A camera that does not fit is passed over and the search goes on: rates 20, 15, 10,
            // 5 put 20 and 10 on chip 0, then 15 and 5 on chip 1.
            if (rate > 0 && sum + rate <= kSlots) {
                ++appended;
                chipPairs[appended][0] = sorted[i][0];
                chipPairs[appended][1] = rate;
                m_assignments[k][appended] = Assignment{RateByte(rate), static_cast<BYTE>(sorted[i][0])};
                remaining[sorted[i][0]] = 0;
                sum += rate;
            }
        }
        extras = appended;
        PlacePairs(k, chipPairs, appended);
    }

    // Cameras that found no chip take every free slot of the last chip that has one.
    for (int c = 0; c < kCameras; ++c) {
        if (remaining[c] <= 0)
            continue;
        // When every row is full, the camera gets no slot at all.
        for (int k = kChips - 1; k >= 0; --k) {
            int* row = m_rows[k];
            if (std::find(row, row + kSlots, kEmpty) == row + kSlots)
                continue;
            std::replace(row, row + kSlots, kEmpty, c);
            break;
        }
    }
    MakeAccurateFps();
}

void CCaptureSchedule::MakeAccurateFps() {
    int top[kChips];
    int count[kChips];
    int used = 0;
    for (int k = 0; k < kChips; ++k) {
        top[k] = GetSmallerCh(m_rows[k], &count[k]);
        if (top[k] != kEmpty)
            ++used;
    }
    if (used <= 1)
        return;
    // Chip 0 borrows from the last used chip. The cameras and counts were read before this loop,
    // so a borrowed camera is not lent on.
    for (int k = used - 1; k >= 0; --k) {
        const int source = k == 0 ? used - 1 : k - 1;
        const int camera = top[source];
        if (camera == kEmpty)
            continue;
        // The number of leading slots to try: a camera holding 10 slots gives min(20, 15) = 15,
        // one holding 20 gives 10.
        const int free = std::min(kSlots - count[source], kSlots / 2);
        if (free <= 0)
            continue;
        bool lent = false;
        for (int i = 0; i < free; ++i) {
            if (m_rows[k][i] != kEmpty)
                continue;
            // Keeps lending from putting one camera on two chips in the same slot.
            bool elsewhere = false;
            for (int other = 0; other < kChips; ++other) {
                if (other != k && m_rows[other][i] == camera)
                    elsewhere = true;
            }
            if (!elsewhere) {
                m_rows[k][i] = camera;
                lent = true;
            }
        }
        if (lent)
            m_lent[k].store(camera, std::memory_order_relaxed);
    }
}
