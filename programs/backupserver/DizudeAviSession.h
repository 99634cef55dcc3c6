// CDizudeAviSession, one AVI export of a backup session: the export's init record with the camera's
// place among the exported cameras and the time range, from which the export's progress is
// reckoned, the queue of received frames and the AVI maker that writes them. While the maker runs
// at most 7 frames wait: a frame's reply, and so the client's next frame, waits for room.
#pragma once

#include "libs/avimake/DBFrameBuffQueue.h"
#include "libs/avimake/ThreadMakeAVI.h"
#include "libs/filetransfer/lanmere/FTMessages.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CBackupLog;
class CVFrame2;

class CDizudeAviSession {
public:
    static constexpr int kMaxQueuedFrames = 7;
    static constexpr int kProgressEvery = 20;
    static constexpr int kMinimumFreeMb = 100;
    // The longest wait for a maker to take in what was queued before the export's end.
    static constexpr uint32_t kDrainLimitMs = 120000;

    // Shows a progress step: the AVI file being made and the percent done.
    using ProgressView = std::function<void(const std::string& currentFile, float percent)>;

    CDizudeAviSession();
    ~CDizudeAviSession();
    CDizudeAviSession(const CDizudeAviSession&) = delete;
    CDizudeAviSession& operator=(const CDizudeAviSession&) = delete;

    // Whole minutes of the record's time range, however its ends are ordered.
    static long RangeMinutes(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init);

    // Takes the record, reckons the camera count and ordinal and the range in seconds since 1970,
    // makes the destination folder (already checked to lie in the backup root) and starts the
    // maker. false when the maker refuses the export (no part length, a picture size beyond its
    // buffers); the session then has no maker.
    bool Setup(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init, bool fullName,
               const std::filesystem::path& folder, int aviCompressorFlag = 1);
    // Queues a frame for the maker (waiting for room while it runs, until stop is set) and answers
    // the reply for the maker's state after it: 15 finished, 14 send the next, 13 no space, 12
    // stopped. Frames whose bytes do not hold a frame are not queued.
    uint16_t QueueFrame(ft::View frame, CBackupLog& log, const ProgressView& view,
                        const std::atomic<int32_t>& stop);
    // Before the export's end: waits until the maker has taken in every queued frame or finished,
    // or stop is set.
    void Drain(const std::atomic<int32_t>& stop);
    // Progress in percent of a frame of the given time (seconds since 1970): the camera's share of
    // all the cameras' ranges done so far. 0 when the range is empty, the camera is not in the mask
    // or the frame lies before the start.
    double ProgressPercent(int64_t frameTime) const;
    // Ends the export: the last AVI file gets its end line in the backup log, the maker is ended
    // and what it did not take is dropped.
    void End(CBackupLog& log);

    bool HasMaker() const { return m_maker != nullptr; }
    int32_t GetCameraCount() const { return m_cameraCount; }
    int32_t GetCameraOrdinal() const { return m_cameraOrdinal; }
    int32_t GetSpan() const { return m_span; }
    bool IsFullName() const { return m_fullName; }
    const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& GetInit() const { return m_init; }
    const SYSTEMTIME& GetLocalStart() const { return m_localStart; }
    const SYSTEMTIME& GetLocalEnd() const { return m_localEnd; }

    static uint16_t ReplyForState(AVI_RESULT state);

private:
    void EndMaker();
    void ProgressStep(const CVFrame2& frame, CBackupLog& log, const ProgressView& view);

    ft::tagDIZUDE_AVI_BACKUP_INIT_INFO m_init{};
    bool m_fullName = false;
    int32_t m_cameraCount = 0;
    int32_t m_cameraOrdinal = 0;
    int64_t m_start = 0;
    int64_t m_end = 0;
    int32_t m_span = 0;
    SYSTEMTIME m_localStart{};
    SYSTEMTIME m_localEnd{};
    std::string m_lastAviFile;
    // The queue outlives the maker that reads it: the maker is declared after it and ended first.
    CDBFrameBuffQueue m_queue;
    std::unique_ptr<CThreadMakeAVI> m_maker;
};
