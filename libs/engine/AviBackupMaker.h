// CAviBackupMaker, the local AVI export of one camera over the backup thread's range: the range is
// cut into parts of a fixed number of minutes, each part gets its file name and its own graph, whose
// source (CSeqBmpSource) reads the thread's stored-frame reader. The last picture of a part is
// carried to the next, so a frame read at a part's end opens the next part.
#pragma once

#include "platform/base/Event.h"
#include "platform/setupfiles/BackupRecords.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CVThreadBackup;

class CAviBackupMaker {
public:
    static constexpr int kBufferWidth = 768;
    static constexpr int kBufferHeight = 576;
    // A part's stream that delivers no sample for this long is given up.
    static constexpr uint32_t kStallLimitMs = 120000;
    static constexpr const char* kFixedName = "BackupA.avi";

    CAviBackupMaker();
    CAviBackupMaker(const CAviBackupMaker&) = delete;
    CAviBackupMaker& operator=(const CAviBackupMaker&) = delete;
    ~CAviBackupMaker();

    void SetStopFlag(bool stop) { m_bStop.store(stop); }
    void SetSplitMinutes(long minutes) { m_nSplitMinutes = minutes; }
    void SetTimingMode(long mode) { m_nTimingMode = mode; }
    void SetGapThreshold(float seconds) { m_fGapThreshold = seconds; }
    void SetCompressorFlag(long flag) { m_nCompressorFlag = flag; }
    void SetWidth(int width) { m_nWidth = width; }
    void SetHeight(int height) { m_nHeight = height; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // Takes the AVI options of the thread's schedule and the thread (with its reader and frame
    // description).
    void Bind(const tagBACKUP_AVI_OPTIONS& options, CVThreadBackup* thread);
    // Makes every part for part number P (camera index + 1). 1 when a part failed (its file is
    // deleted), 0 when none did. A split below one minute makes nothing and answers 1.
    long MakeParts(long partNumber);
    // Ends the running part at its next sample; the parts after it end at once.
    void RequestStop() { m_bStop.store(true); }

    // What MakeParts left: files kept, and whether a part failed for another reason than holding
    // no frame (no room, no compressor, a write that failed, a stream that stalled).
    int GetFilesMade() const { return m_nFilesMade; }
    bool HasFailedHard() const { return m_bFailedHard; }

    // What the source reads and sets.
    bool IsStopRequested() const { return m_bStop.load(); }
    plat::Event& GetPartDoneEvent() { return m_partDone; }
    bool IsFirstPart() const { return m_bFirstPart; }
    void MarkPartFailed(bool hard) {
        m_bPartFailed.store(true);
        if (hard)
            m_bPartFailedHard.store(true);
    }
    std::vector<uint8_t>& CarriedPicture() { return m_carried; }
    // A frame was read at the end of the last part but not shown: its picture is the carried one
    // and its time is in the thread's frame description.
    bool HasCarriedFrame() const { return m_bCarried; }
    void SetCarriedFrame(bool carried) { m_bCarried = carried; }
    CVThreadBackup* GetThread() const { return m_pThread; }
    const tagBACKUP_AVI_OPTIONS& GetOptions() const { return m_Options; }
    float GetGapThreshold() const { return m_fGapThreshold; }
    long GetTimingMode() const { return m_nTimingMode; }

    // The file name of part i of n for part number P, starting and ending at the given calendar
    // seconds (site wall clock); the folders are made and the file is created empty under a name
    // no other file held (an existing one is never overwritten). Empty when no such name is left.
    std::string PartFileName(int64_t i, int64_t n, long partNumber, int64_t start, int64_t end);

private:
    // One part: builds and runs its graph, waits for its end and releases it.
    void MakePart(const std::string& fileName, int64_t start, int64_t end);

    std::atomic<bool> m_bStop{false};
    plat::Event m_partDone{false, false};
    std::vector<uint8_t> m_carried;
    bool m_bCarried = false;
    bool m_bFirstPart = false;
    std::atomic<bool> m_bPartFailed{false};
    std::atomic<bool> m_bPartFailedHard{false};
    long m_nLastPart = -1;
    int m_nWidth = 320;
    int m_nHeight = 240;
    long m_nCompressorFlag = 0;
    long m_nSplitMinutes = 5;
    long m_nTimingMode = 0;
    float m_fGapThreshold = 3.0f;
    tagBACKUP_AVI_OPTIONS m_Options{};
    CVThreadBackup* m_pThread = nullptr;
    int m_nFilesMade = 0;
    bool m_bFailedHard = false;
};
