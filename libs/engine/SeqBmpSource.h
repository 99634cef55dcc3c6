// CSeqBmpSource, the source of a local AVI export's graph for one part: it pulls frames from the
// backup thread's stored-frame reader, places each on the part's 30-a-second time line by its
// recorded time (in gap-compressing mode pauses above the threshold are cut out), turns its packed
// YUV 4:2:2 picture into a 24-bit picture of the export size, burns the caption in and delivers it;
// audio of the frames follows as blocks. It ends the part at its stop time, at a stop request, when
// the destination's drive runs out of room or the reader has no more frames, and signals the maker.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/media/AviSource.h"
#include "platform/media/AviTimeline.h"
#include "platform/media/CaptionPainter.h"

#include <cstdint>
#include <string>
#include <vector>

class CAviBackupMaker;
class CVThreadBackup;
struct tagBACKUP_DATA_EX;

class CSeqBmpSource : public plat::media::AviSource {
public:
    static constexpr int64_t kMinimumFreeBytes = 10485760; // 10 MiB
    static constexpr size_t kAudioBlockSize = 1628;
    static constexpr int64_t kRoomCheckEvery = plat::media::kFramesPerSecond;

    CSeqBmpSource(CAviBackupMaker* maker, SYSTEMTIME partStart, SYSTEMTIME partEnd, int64_t partSeconds);

    Fill FillVideoSample(const uint8_t*& picture) override;
    bool TakeAudioBlock(plat::media::AviAudioBlock& block) override;

    // The caption of the current frame into the output picture.
    void DrawCaption();
    // The caption's text for a frame time and camera index, and its position kind.
    static std::string MakeCaptionText(const tagBACKUP_DATA_EX& data, int camera, const SYSTEMTIME& time,
                                       int* kind);
    // Where a caption of the given width goes in a position kind (kind 1: the backup data's place).
    static void CaptionPosition(int kind, int textWidth, const tagBACKUP_DATA_EX& data, int* x, int* y);

    const std::vector<uint8_t>& GetOutputPicture() const { return m_output; }
    const plat::media::AviTimeline& GetTimeline() const { return m_timeline; }

private:
    bool FetchNextFrame();
    Fill FirstSample(const uint8_t*& picture);
    Fill EndStream();
    // The part's time is used up: a frame read but not shown yet opens the next part.
    Fill EndAtStop();
    int64_t PositionOf(const SYSTEMTIME& time) const;
    bool DriveHasRoom() const;

    CAviBackupMaker* m_maker;
    CVThreadBackup* m_thread;
    SYSTEMTIME m_partStart;
    SYSTEMTIME m_partEnd;
    int64_t m_partStop;
    plat::media::AviTimeline m_timeline;
    std::string m_driveRoot;
    SYSTEMTIME m_frameTime{};
    int m_camera = 0;
    bool m_finished = false;
    bool m_audioReady = false;
    int64_t m_audioStart = 0;
    std::vector<uint8_t> m_audio;
    std::vector<uint8_t> m_work;
    std::vector<uint8_t> m_output;
    plat::media::CaptionPainter m_measure; // the 12-pixel face the positions are reckoned with
    plat::media::CaptionPainter m_draw;
};
