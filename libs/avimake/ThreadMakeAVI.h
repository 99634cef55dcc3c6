// CThreadMakeAVI, the backup server's AVI maker for one camera of an export: set up from the
// export's init record, it runs on a thread of its own, cuts the time range into parts of a fixed
// number of minutes and writes each part's AVI file through a graph whose source pulls the frames
// the server queued (GetNextFrame), decodes them and burns the caption in. The maker writes
// nothing to the network; the server reads its state after every frame.
#pragma once

#include "libs/filetransfer/lanmere/FTProtocol.h"
#include "libs/filetransfer/lanmere/VFTThread.h"
#include "libs/videostore/DecodeManager.h"
#include "platform/base/Event.h"
#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CDBFrameBuffQueue;

// The maker's state (GetAviBackupState).
enum AVI_RESULT : int32_t {
    AVI_RESULT_IDLE = 0,    // before the set-up and after the last part
    AVI_RESULT_RUNNING = 1, // set up: the parts are being made
    AVI_RESULT_PICTURE = 2, // a picture went into the file, or a part reached its end
    AVI_RESULT_NO_SPACE = 3,
    AVI_RESULT_NO_FRAME = 4, // no further frame could be taken or decoded: the part ended
    AVI_RESULT_ENDED = 5,    // EndMakeAVI was called
};

inline constexpr size_t AVI_FRAME_AUDIO_SIZE = 1628;

// The caption's place in position mode 1, in pixels.
struct tagAVI_POINT {
    int32_t x;
    int32_t y;
};

// One frame handed from the maker to its source.
struct tagAviFrameinfo {
    BYTE* pPicture;                     // decoded packed YUV 4:2:2, valid until the next frame
    BYTE byAudio[AVI_FRAME_AUDIO_SIZE]; // the frame's audio part
    int32_t nAudioLength;               // 0 without audio
    int32_t nWidth;
    int32_t nHeight;
    SYSTEMTIME Time; // the frame's time on the site's wall clock
};

class CThreadMakeAVI : public CVFTThread {
public:
    // Free space a part needs on the destination's drive, as the server sets it.
    static constexpr int kDefaultMinimumFreeMb = 100;

    CThreadMakeAVI();
    ~CThreadMakeAVI() override;

    void* ThreadProc(void* param) override;
    // Sets the maker event, then ends the thread as the thread base does.
    void Exit() override;

    // Stores the settings and starts the thread. Refused (false, no thread, state left 0) for a part
    // length below one minute, a picture size outside 1..768 x 1..576, or no queue.
    bool InitSetup(CDBFrameBuffQueue* queue, ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init, std::string compressor,
                   std::string destination, int cameraNumber, const char* cameraName, tagAVI_POINT textPoint,
                   uint32_t positionMode, const char* overlayTemplate, int partMinutes, SYSTEMTIME start,
                   SYSTEMTIME end, int minimumFreeMb, int aviCompressorFlag, int width, int height,
                   int fullName);

    AVI_RESULT GetAviBackupState() const { return m_state.load(); }
    int isAVIBackupEnd() const { return m_state.load() == AVI_RESULT_IDLE ? 1 : 0; }
    // Asks the running part to end at its next picture and the parts after it not to be made.
    void EndMakeAVI();
    void GetCurrentAVIFileName(std::string& name) const;
    // 1 when the destination's drive has more free megabytes than the minimum.
    int CheckDiskFreeSize() const;
    // The next frame for the source (on the graph's streaming thread only): 0, or -1 (E_FAIL)
    // when none can be taken, decoded or placed.
    long GetNextFrame(tagAviFrameinfo& info);
    // A frame that lies beyond the running part: it opens the next part instead of being lost.
    void HoldFrame(const tagAviFrameinfo& info);
    // Waits up to ms until every queued frame has gone into the file: the queue is empty and the
    // source waits for a frame, or the maker has finished. true when it came to that.
    bool WaitUntilDrained(uint32_t ms);

    // What the source reads and sets.
    bool IsStopRequested() const { return m_stopRequest.load() || IsExitRequested(); }
    void SetState(AVI_RESULT state) { m_state.store(state); }
    void MarkStreamEnded() { m_streamEnded.store(true); }
    void SetDeletePart() { m_deletePart.store(true); }
    plat::Event& GetMakerEvent() { return m_makerEvent; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetCameraNumber() const { return m_nCamera; }
    const std::string& GetCameraName() const { return m_strCameraName; }
    const std::string& GetOverlayTemplate() const { return m_strTemplate; }
    uint32_t GetPositionMode() const { return m_nPositionMode; }
    tagAVI_POINT GetTextPoint() const { return m_TextPoint; }
    const std::string& GetCompressorName() const { return m_strCompressor; }
    int GetAviCompressorFlag() const { return m_nAviCompressor; }

    // Folder making and free names of the part files (paths in Windows form or local absolute).
    static void StringToDirectory(const std::string& path, int includeLast);
    // The name, or its first free form " ( %02d ).avi", created empty at once so that no other
    // export takes it too; false when none is free (nothing is created).
    static bool GetAppropriateFilename(std::string& name);
    // The local path of a part file name.
    static std::string LocalFileName(const std::string& name);
    // A peer's time zone with its biases brought within a day, so no time sum can overflow.
    static TIME_ZONE_INFORMATION SaneTimeZone(const TIME_ZONE_INFORMATION& zone);

private:
    int StartAVI();
    // One part: its graph from start to end (calendar seconds); true when it made a file.
    void MakePart(const std::string& fileName, int64_t partStart, int64_t partEnd);

    CDBFrameBuffQueue* m_pQueue = nullptr;
    ft::tagDIZUDE_AVI_BACKUP_INIT_INFO m_Init{};
    std::string m_strCompressor;
    std::string m_strDestination;
    int m_nCamera = 0;
    std::string m_strCameraName;
    tagAVI_POINT m_TextPoint{};
    uint32_t m_nPositionMode = 0;
    std::string m_strTemplate;
    int m_nPartMinutes = 0;
    SYSTEMTIME m_Start{};
    SYSTEMTIME m_End{};
    CVTime m_StartTime; // the record's start: frames before it are left out
    int m_nMinimumFreeMb = kDefaultMinimumFreeMb;
    int m_nAviCompressor = 1;
    int m_nWidth = 320;
    int m_nHeight = 240;
    int m_nFullName = 0;
    std::atomic<AVI_RESULT> m_state{AVI_RESULT_IDLE};
    std::atomic<bool> m_stopRequest{false};
    std::atomic<bool> m_partsDone{false}; // the part loop has ended
    std::atomic<bool> m_firstFramePending{true};
    std::atomic<bool> m_streamEnded{true};
    std::atomic<bool> m_deletePart{false};
    mutable std::mutex m_nameLock;
    std::string m_strCurrentFile;
    plat::Event m_makerEvent{false, false};
    plat::Event m_idle{true, false}; // set while the source waits for a frame, and once the maker ends
    CDecodeManager m_decoder;
    // A frame fetched at the end of a part, for the next one; its picture stays in the decoder.
    bool m_hasHeld = false;
    tagAviFrameinfo m_held{};
};
