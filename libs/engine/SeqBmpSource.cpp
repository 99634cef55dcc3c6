/*
 * Fills one AVI part sample by sample: a FillVideoSample call ends the stream or delivers, with a
 * picture when a frame is due and a null picture when none is. FetchNextFrame keeps one frame at a
 * time in m_output, converted and captioned, and the time line decides when it is shown and when
 * the next is read. A frame that belongs to a later part passes through the maker as the carried
 * flag and picture, while its time and camera stay in the thread's _SFrameAvi, which must not be
 * refilled in between. Audio found with a frame waits in m_audio until TakeAudioBlock fetches it.
 */
#include "libs/engine/SeqBmpSource.h"

#include "libs/engine/AviBackupMaker.h"
#include "libs/engine/BackupData.h"
#include "libs/engine/DiskSpace.h"
#include "libs/engine/SavedFrameRecoveryManager.h"
#include "libs/engine/VThreadBackup.h"
#include "platform/codec/PictureConvert.h"
#include "platform/media/AviPartPlan.h"
#include "platform/media/CaptionText.h"
#include "platform/media/RgbResize.h"

#include <algorithm>
#include <cstring>

using plat::media::kUnitsPerSecond;

namespace {

constexpr const char* kCaptionFace = "MS San Serif";
constexpr int kMeasureHeight = 12;
constexpr int kPositionTextPoint = 1;
constexpr int kPositionDefault = 2;

enum class Across { Left, Centre, Right };

// The x is only an edge or the centre, because the real x depends on the width of the text and is
// worked out in CaptionPosition.
struct CaptionPlace {
    int kind;
    Across x;
    int y;
};

// Places of the caption on a 320 x 240 picture by position kind; any other kind is (10, 8).
constexpr CaptionPlace kCaptionPlaces[] = {
    {3, Across::Left, 112},   {4, Across::Left, 220}, {5, Across::Centre, 8},  {6, Across::Centre, 112},
    {7, Across::Centre, 220}, {8, Across::Right, 8},  {9, Across::Right, 112}, {10, Across::Right, 220},
};

// The fields are fixed arrays that may be filled to the last byte without a terminating zero, so
// the length is bounded by the array.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

} // namespace

// The time line is built from m_partStop, so m_partStop has to stay declared before m_timeline in
// the class. Part length and gap threshold come in seconds and are turned into time units here; a
// threshold of 2.5 gives two and a half times kUnitsPerSecond.
CSeqBmpSource::CSeqBmpSource(CAviBackupMaker* maker, SYSTEMTIME partStart, SYSTEMTIME partEnd,
                             int64_t partSeconds)
    : m_maker(maker), m_thread(maker->GetThread()), m_partStart(partStart), m_partEnd(partEnd),
      m_partStop(partSeconds * kUnitsPerSecond),
      m_timeline(m_partStop, maker->GetTimingMode() == 0,
                 static_cast<int64_t>(maker->GetGapThreshold() * static_cast<float>(kUnitsPerSecond))),
      m_work(static_cast<size_t>(CAviBackupMaker::kBufferWidth) * CAviBackupMaker::kBufferHeight * 3, 0),
      m_output(static_cast<size_t>(maker->GetWidth()) * maker->GetHeight() * 3, 0) {
    // The destination's drive root: the destination up to and with its first ':', then '\'.
    const std::string destination = m_thread->GetDestPath();
    // With "D:\vdb\BACKUP_AVI\x" the colon is at 1, substr(0, 2) keeps "D:" and the root becomes
    // "D:\". A path without a colon is used whole.
    const size_t colon = destination.find(':');
    m_driveRoot = colon == std::string::npos ? destination : destination.substr(0, colon + 1) + "\\";
    // Caption places are given for a picture 320 wide, so widths are measured with the 12 face
    // whatever the export size; only the drawing face grows to 16 for wider exports.
    m_measure.SetFont(kCaptionFace, kMeasureHeight);
    m_draw.SetFont(kCaptionFace, maker->GetWidth() <= 320 ? 12 : 16);
}

int64_t CSeqBmpSource::PositionOf(const SYSTEMTIME& time) const {
    return plat::media::UnitsSince(m_partStart, time);
}

// A drive that cannot be asked counts as full, so the export ends instead of writing on blindly.
bool CSeqBmpSource::DriveHasRoom() const {
    long total = 0;
    long freeMb = 0;
    if (brevin::GetDiskFreeSpaceMB(m_driveRoot.c_str(), &total, &freeMb) != 0)
        return false;
    // Widened before multiplying, so that a large drive does not overflow a 32-bit long. 9 MB free
    // gives 9437184, too little; 10 MB gives exactly 10485760, which is enough.
    return static_cast<int64_t>(freeMb) * 1048576 >= kMinimumFreeBytes;
}

// m_finished makes later FillVideoSample calls answer End at once, so the maker's event is set
// once for a part.
plat::media::AviSource::Fill CSeqBmpSource::EndStream() {
    m_finished = true;
    m_maker->GetPartDoneEvent().Set();
    return Fill::End;
}

// When the time line wants no frame, one is read but not yet shown. Its captioned picture goes to
// the maker, since this source's m_output does not outlive the part.
plat::media::AviSource::Fill CSeqBmpSource::EndAtStop() {
    const bool pending = !m_timeline.WantsFrame();
    m_maker->SetCarriedFrame(pending);
    if (pending)
        m_maker->CarriedPicture() = m_output;
    return EndStream();
}

// False stands alike for a stop, a missing reader, the reader's end or failure and a picture that
// cannot be taken; the callers end the stream on each of them. On true, m_output, m_frameTime,
// m_camera and the time line all belong to the same frame.
bool CSeqBmpSource::FetchNextFrame() {
    if (m_maker->IsStopRequested())
        return false;
    CSavedFrameRecoveryManager* reader = m_thread->GetCSFRM();
    _SFrameAvi* frame = m_thread->GetSFrameAvi();
    if (!reader || reader->GetNextFrame(frame) != RECOVERY_FRAME)
        return false;
    // Stored frames carry a day and hundredths of a second. They are turned into the site's local
    // time because PositionOf subtracts the part start, and both must be on the same clock.
    const CVTime time(static_cast<int32_t>(frame->dwDay), static_cast<int32_t>(frame->dwCSec));
    SYSTEMTIME local{};
    time.GetLocalSystemTime(m_thread->GetVIFManager()->GetTimeZoneInfo(), &local, nullptr);
    m_frameTime = local;
    m_camera = static_cast<int>(frame->dwCamera);
    m_timeline.PlaceFrame(PositionOf(local));

    // The packed picture takes 2 bytes a pixel, so 320 x 240 needs at least 153600 bytes here.
    long length = 0;
    const BYTE* video = reader->GetVideoData(&length);
    const int width = static_cast<int>(frame->dwWidth);
    const int height = static_cast<int>(frame->dwHeight);
    // Pictures beyond the work buffer, or shorter than their size says, are not taken.
    if (!video || width <= 0 || height <= 0 || width > CAviBackupMaker::kBufferWidth ||
        height > CAviBackupMaker::kBufferHeight || length < static_cast<long>(width) * height * 2)
        return false;
    // m_output holds exactly the export size, so only a picture of that size may be converted
    // straight into it; others go through m_work, which has room for the largest picture accepted.
    if (width == m_maker->GetWidth() && height == m_maker->GetHeight()) {
        plat::codec::Yuy2ToBgr24(video, width, height, m_output.data());
    } else {
        plat::codec::Yuy2ToBgr24(video, width, height, m_work.data());
        plat::media::ResizeRGB24(m_work.data(), m_output.data(), width, height, m_maker->GetWidth(),
                                 m_maker->GetHeight());
    }
    // Drawn after the resize, so the lettering does not shrink or stretch with the recorded size.
    DrawCaption();

    long audioLength = 0;
    int kind = 0;
    const BYTE* audio = reader->GetAudioData(&audioLength, &kind);
    if (audio && audioLength > 0 && (kind == 1 || kind == 21)) {
        // A block longer than kAudioBlockSize is cut to 1628 bytes, and a block nobody has fetched
        // yet is replaced.
        m_audio.assign(audio, audio + std::min(static_cast<size_t>(audioLength), kAudioBlockSize));
        m_audioStart = m_timeline.AudioBlockStart();
        m_audioReady = true;
    }
    m_thread->SetTimeFrameCurrent(time);
    return true;
}

// Finds the picture that opens the part, either the one carried over or a newly read one. A frame
// exactly at the stop still belongs to this part; a later one is kept for the next.
plat::media::AviSource::Fill CSeqBmpSource::FirstSample(const uint8_t*& picture) {
    if (m_maker->HasCarriedFrame()) {
        // The frame read at the end of the last part: placed on this part's time line.
        const _SFrameAvi* frame = m_thread->GetSFrameAvi();
        const CVTime time(static_cast<int32_t>(frame->dwDay), static_cast<int32_t>(frame->dwCSec));
        SYSTEMTIME local{};
        time.GetLocalSystemTime(m_thread->GetVIFManager()->GetTimeZoneInfo(), &local, nullptr);
        const int64_t position = std::max<int64_t>(0, PositionOf(local));
        // In a 60 second part, a carried frame recorded 75 seconds after the start is left with
        // its flag still set; a next part that starts 60 seconds later finds it at 15 seconds.
        if (position > m_partStop) {
            m_maker->MarkPartFailed(false); // no frame in this part; the frame waits for its own
            return EndStream();
        }
        m_frameTime = local;
        m_camera = static_cast<int>(frame->dwCamera);
        m_timeline.PlaceFrame(position);
        m_output = m_maker->CarriedPicture();
        // The converters write a full export picture into m_output, so its size is restored
        // whatever the carried picture had.
        m_output.resize(static_cast<size_t>(m_maker->GetWidth()) * m_maker->GetHeight() * 3, 0);
        m_maker->SetCarriedFrame(false);
    } else {
        if (!FetchNextFrame()) {
            m_maker->MarkPartFailed(false);
            m_maker->SetCarriedFrame(false);
            return EndStream();
        }
        if (m_timeline.Position() > m_partStop) {
            m_maker->MarkPartFailed(false);
            m_maker->CarriedPicture() = m_output;
            m_maker->SetCarriedFrame(true);
            return EndStream();
        }
    }
    picture = m_output.data();
    m_timeline.FrameShown();
    return Fill::Deliver;
}

// The order of the checks matters: the stop, the drive and the part's time are looked at before a
// frame is read, so that no frame is taken from the reader needlessly.
plat::media::AviSource::Fill CSeqBmpSource::FillVideoSample(const uint8_t*& picture) {
    picture = nullptr;
    if (m_finished)
        return Fill::End;
    if (m_maker->IsStopRequested())
        return EndStream();
    // The drive is asked once a second of the file's time line, not at every picture.
    if (m_timeline.SampleIndex() % kRoomCheckEvery == 0 && !DriveHasRoom()) {
        // At sample 0 nothing has been written, so the part fails, with true for want of room;
        // elsewhere false marks a part without a frame. Later the part keeps what it has.
        if (m_timeline.SampleIndex() == 0)
            m_maker->MarkPartFailed(true);
        return EndStream();
    }
    if (m_timeline.IsTimeUsedUp())
        return EndAtStop();
    if (m_timeline.IsFirstSample()) {
        if (FirstSample(picture) == Fill::End)
            return Fill::End;
    } else {
        m_timeline.TakeCutOffStop();
        // Another frame is read only once the one in m_output has been shown; reading earlier
        // would overwrite it unseen.
        if (m_timeline.WantsFrame() && !FetchNextFrame()) {
            // The reader has nothing more: the part keeps what it has, and nothing is carried.
            m_maker->SetCarriedFrame(false);
            return EndStream();
        }
        if (m_timeline.IsFrameDue()) {
            picture = m_output.data();
            m_timeline.FrameShown();
        }
    }
    m_timeline.EndSample();
    return Fill::Deliver;
}

// The block points into m_audio, so it has to be used before the next frame with audio is fetched.
// Clearing the flag hands each block out once.
bool CSeqBmpSource::TakeAudioBlock(plat::media::AviAudioBlock& block) {
    if (!m_audioReady)
        return false;
    m_audioReady = false;
    block.data = m_audio.data();
    block.length = m_audio.size();
    block.start = m_audioStart;
    return true;
}

std::string CSeqBmpSource::MakeCaptionText(const tagBACKUP_DATA_EX& data, int camera, const SYSTEMTIME& time,
                                           int* kind) {
    const bool own = data.lKind == BACKUP_DATA_CAPTION;
    if (kind)
        *kind = own ? data.lPositionKind : kPositionDefault;
    const std::string captionTemplate = own ? Field(data.szTemplate, sizeof data.szTemplate)
                                            : std::string(plat::media::kDefaultCaptionTemplate);
    // Camera 3 is shown as number 4 with the text of slot 3. Only the slot is clamped, so a camera
    // beyond the table still shows its own number, with the last slot's text.
    const int index = std::clamp(camera, 0, BACKUP_CAPTION_CAMERAS - 1);
    return plat::media::ExpandCaption(captionTemplate, camera + 1,
                                      Field(data.szCameraText[index], sizeof data.szCameraText[index]), time);
}

// For a text 100 wide, Centre gives (320 - 100) / 2 - 2 = 108 and Right gives 318 - 100 = 218. A
// kind that is not in the table keeps (10, 8).
void CSeqBmpSource::CaptionPosition(int kind, int textWidth, const tagBACKUP_DATA_EX& data, int* x, int* y) {
    if (kind == kPositionTextPoint) {
        *x = data.wCaptionX;
        *y = data.wCaptionY;
        return;
    }
    *x = 10;
    *y = 8;
    for (const CaptionPlace& p : kCaptionPlaces)
        if (p.kind == kind) {
            *x = p.x == Across::Left ? 10
                                     : (p.x == Across::Centre ? (320 - textWidth) / 2 - 2 : 318 - textWidth);
            *y = p.y;
        }
}

void CSeqBmpSource::DrawCaption() {
    if (!m_draw.HasFont())
        return;
    int kind = 0;
    const tagBACKUP_DATA_EX* data = m_thread->ReferBackupData();
    const std::string text = MakeCaptionText(*data, m_camera, m_frameTime, &kind);
    if (text.empty())
        return;
    int x = 0;
    int y = 0;
    CaptionPosition(kind, m_measure.TextWidth(text), *data, &x, &y);
    m_draw.DrawOutlined(m_output.data(), m_maker->GetWidth(), m_maker->GetHeight(), x, y, text);
}
