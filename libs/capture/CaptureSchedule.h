// The capture schedule of the board's four chips: which camera each chip captures in each of its
// 30 picture times of a second, built from the cameras' frame rates. The tables are one set per
// process (the board is one per process); the recorder's thread rebuilds them and the capture
// threads read only the lent-camera marks.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <atomic>
#include <cstdint>

class CCaptureSchedule {
public:
    static constexpr int kChips = 4;
    static constexpr int kSlots = 30; // picture times of a chip per second
    static constexpr int kCameras = 16;
    static constexpr int kEmpty = -1;
    static constexpr int kBoardTotal = 120; // pictures per second of the four chips together
    static constexpr int kSearchTries = 90; // slots looked at for one placement

    // One camera of a chip's assignment list; pair 0 is the chip's first camera.
    struct Assignment {
        BYTE rate;
        BYTE camera;
    };

    static CCaptureSchedule& Shared();

    // Builds the chip rows from 16 rates (the rates themselves are left alone), then lends free
    // slots.
    void MakeCaptureChannelList(const int rates[kCameras]);
    // Lends each chip's first free slots to the highest camera of the chip before it.
    void MakeAccurateFps();
    // Sorts (camera, rate) pairs by rate, highest first, in the order the schedule depends on
    // for equal rates.
    static void QSort(int pairs[][2], int low, int high);
    // The highest camera in a row of 30 slots (kEmpty for an empty row); *count: its slots.
    static int GetSmallerCh(const int row[kSlots], int* count);
    // When the rates add up to less than the board's total, a rate of 30 or more becomes 29.
    static void CheckAssignedCh(int rates[kCameras]);

    int Slot(int chip, int slot) const;
    const int* Row(int chip) const;
    // The camera a chip was lent, kEmpty for none.
    int LentCamera(int chip) const;
    Assignment GetAssignment(int chip, int index) const;

private:
    void PlacePairs(int chip, const int pairs[][2], int last);

    int m_rows[kChips][kSlots];
    std::array<std::atomic<int>, kChips> m_lent;
    Assignment m_assignments[kChips][kCameras];
};
