#include "libs/avimake/ThreadMakeAVI.h"

#include "libs/avimake/DBFrameBuffQueue.h"
#include "libs/avimake/SeqBmpSource.h"
#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "platform/base/DriveMap.h"
#include "platform/media/AviFileName.h"
#include "platform/media/AviGraph.h"
#include "platform/media/AviPartPlan.h"
#include "platform/media/MediaCodes.h"
#include "platform/storerecords/VFrame2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr long E_FAIL_CODE = -1;
constexpr uint32_t kPartWaitSliceMs = 500;
constexpr int kIdleStepMs = 10;
constexpr long kDecoderOutput = 201; // packed YUV 4:2:2, the form the overlay path asks for
constexpr int kMaxCamera = 16;

bool IsCodecType(long type) {
    return type == 101 || type == 121 || type == 151;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

CThreadMakeAVI::CThreadMakeAVI() {
    m_decoder.Create(101, 202);
}

CThreadMakeAVI::~CThreadMakeAVI() {
    // The body and its graph's streaming thread use this object's members (the decoder, the held
    // frame, the queue, the names): they must have ended before the members go. Exit waits only a
    // bounded time, and a part whose file is still being closed on a busy machine outlasts it, so
    // the end of the body is waited for here in full; every loop of it polls the flags set here.
    m_stopRequest.store(true);
    Exit();
    ThreadWait(plat::kInfinite);
}

void CThreadMakeAVI::Exit() {
    m_makerEvent.Set();
    CVFTThread::Exit();
}

bool CThreadMakeAVI::InitSetup(CDBFrameBuffQueue* queue, ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init,
                               std::string compressor, std::string destination, int cameraNumber,
                               const char* cameraName, tagAVI_POINT textPoint, uint32_t positionMode,
                               const char* overlayTemplate, int partMinutes, SYSTEMTIME start, SYSTEMTIME end,
                               int minimumFreeMb, int aviCompressorFlag, int width, int height,
                               int fullName) {
    // A part length of 0 would divide by zero, one beyond the longest part would overflow the part's time
    // line, and a picture beyond the maker's buffers would overrun them: no such export is made.
    if (!queue || partMinutes < 1 || partMinutes > plat::media::AviPartPlan::kMaxSplitMinutes || width < 1 ||
        height < 1 || width > plat::media::kMaxPictureWidth || height > plat::media::kMaxPictureHeight)
        return false;
    m_pQueue = queue;
    m_Init = init;
    m_Init.timeZone = SaneTimeZone(init.timeZone);
    m_strCompressor = std::move(compressor);
    m_strDestination = std::move(destination);
    m_nCamera = cameraNumber;
    m_strCameraName = cameraName ? cameraName : "";
    m_TextPoint = textPoint;
    m_nPositionMode = positionMode;
    m_strTemplate = overlayTemplate ? overlayTemplate : "";
    m_nPartMinutes = partMinutes;
    m_Start = start;
    m_End = end;
    m_StartTime = CVTime(init.startDay, init.startCsec);
    m_nMinimumFreeMb = minimumFreeMb;
    m_nAviCompressor = aviCompressorFlag;
    m_nWidth = width;
    m_nHeight = height;
    m_nFullName = fullName;
    m_firstFramePending.store(true);
    m_partsDone.store(false);
    // Running from here on: the first frames may be answered before the thread has started, and a
    // state of 0 then would tell the client the export is over.
    m_state.store(AVI_RESULT_RUNNING);
    if (CreateVThread(0, 0))
        return true;
    m_state.store(AVI_RESULT_IDLE);
    return false;
}

void CThreadMakeAVI::EndMakeAVI() {
    m_stopRequest.store(true);
    m_state.store(AVI_RESULT_ENDED);
}

void CThreadMakeAVI::GetCurrentAVIFileName(std::string& name) const {
    std::lock_guard guard(m_nameLock);
    name = m_strCurrentFile;
}

int CThreadMakeAVI::CheckDiskFreeSize() const {
    std::string folder = m_strDestination;
    if (m_nFullName) {
        const size_t cut = folder.find_last_of("\\/");
        folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
    }
    int freeMb = 0;
    if (folder.empty() || CVFileTransUtil::GetDiskFreeSpaceA(folder.c_str(), nullptr, &freeMb) == 0)
        return 0;
    return freeMb > m_nMinimumFreeMb ? 1 : 0;
}

TIME_ZONE_INFORMATION CThreadMakeAVI::SaneTimeZone(const TIME_ZONE_INFORMATION& zone) {
    constexpr int32_t kDayMinutes = 24 * 60;
    TIME_ZONE_INFORMATION out = zone;
    out.Bias = std::clamp(out.Bias, -kDayMinutes, kDayMinutes);
    out.StandardBias = std::clamp(out.StandardBias, -kDayMinutes, kDayMinutes);
    out.DaylightBias = std::clamp(out.DaylightBias, -kDayMinutes, kDayMinutes);
    return out;
}

std::string CThreadMakeAVI::LocalFileName(const std::string& name) {
    if (!name.empty() && name[0] == '/')
        return name;
    return plat::ToLocalPath(name).string();
}

void CThreadMakeAVI::StringToDirectory(const std::string& path, int includeLast) {
    CVFileTransUtil::StringToDirectory(path, includeLast);
}

bool CThreadMakeAVI::GetAppropriateFilename(std::string& name) {
    return plat::media::ClaimFreeAviName(name, [](const std::string& n) { return LocalFileName(n); });
}

void* CThreadMakeAVI::ThreadProc(void* /*param*/) {
    StartAVI();
    while (!m_bExit.load())
        SleepMs(kIdleStepMs);
    return nullptr;
}

int CThreadMakeAVI::StartAVI() {
    const plat::media::AviPartPlan plan(m_Start, m_End, m_nPartMinutes);
    m_state.store(AVI_RESULT_RUNNING);
    for (int64_t i = 0; i < plan.PartCount(); ++i) {
        // After a stop or an exit no further part is opened.
        if (IsStopRequested())
            break;
        m_deletePart.store(false);
        const int64_t partStart = plan.PartStart(i);
        const int64_t partEnd = plan.PartEnd(i);
        std::string name;
        if (m_nFullName) {
            name = m_strDestination;
        } else {
            const SYSTEMTIME s = plat::media::CalendarTime(partStart);
            const SYSTEMTIME e = plat::media::CalendarTime(partEnd);
            char stamp[96];
            std::snprintf(stamp, sizeof stamp, "\\%.2d%.2d%.4d-%.2d%.2d%.2d~%.2d%.2d%.4d-%.2d%.2d%.2d.avi",
                          s.wMonth, s.wDay, s.wYear, s.wHour, s.wMinute, s.wSecond, e.wMonth, e.wDay, e.wYear,
                          e.wHour, e.wMinute, e.wSecond);
            name = m_strDestination + stamp;
        }
        const size_t dot = name.find_last_of('.');
        char camera[24];
        std::snprintf(camera, sizeof camera, " [%02d].avi", m_nCamera);
        name = (dot == std::string::npos ? name : name.substr(0, dot)) + camera;
        StringToDirectory(name, 0);
        // Another session's export of the same range may be choosing its name right now: the
        // name is claimed, never shared. With no free form left this part makes no file, as a
        // part whose graph cannot be built.
        if (!GetAppropriateFilename(name))
            continue;
        m_makerEvent.Reset();
        {
            std::lock_guard guard(m_nameLock);
            m_strCurrentFile = name;
        }
        MakePart(name, partStart, partEnd);
    }
    m_state.store(AVI_RESULT_IDLE);
    m_partsDone.store(true);
    m_idle.Set();
    return 1;
}

bool CThreadMakeAVI::WaitUntilDrained(uint32_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (m_partsDone.load() || !HasThread())
            return true;
        const bool queued = m_pQueue && m_pQueue->GetItemCount() > 0;
        if (m_idle.IsSet() && !queued)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (m_idle.IsSet())
            SleepMs(1); // a frame came in just now: the source is about to take it
        else
            m_idle.Wait(static_cast<uint32_t>(std::min<int64_t>(left.count(), kPartWaitSliceMs)));
    }
}

void CThreadMakeAVI::MakePart(const std::string& fileName, int64_t partStart, int64_t partEnd) {
    const std::string local = LocalFileName(fileName);
    movelt::CSeqBmpSource source(this, plat::media::CalendarTime(partStart),
                                 plat::media::CalendarTime(partEnd));
    plat::media::AviGraph graph;
    plat::media::AviGraphSettings settings;
    settings.compressorName = m_strCompressor;
    settings.builtInCompressor = m_nAviCompressor != 0;
    settings.width = m_nWidth;
    settings.height = m_nHeight;
    settings.file = local;
    if (graph.Build(settings, &source) != plat::media::kMediaOk || graph.Run() != plat::media::kMediaOk) {
        // A part whose graph cannot be built makes no file; the next part is tried.
        graph.Stop();
        std::error_code ec;
        std::filesystem::remove(local, ec);
        return;
    }
    m_streamEnded.store(false);
    plat::Event* events[] = {&m_makerEvent, &graph.StreamEndedEvent()};
    while (plat::WaitForAny(events, kPartWaitSliceMs) == plat::kWaitTimeout)
        if (m_bExit.load())
            break;
    graph.Stop();
    m_streamEnded.store(true);
    // A part that held no frame (or whose first frame lay beyond it) leaves no file.
    if (m_deletePart.load() || graph.SamplesDelivered() == 0) {
        std::error_code ec;
        std::filesystem::remove(local, ec);
    }
}

void CThreadMakeAVI::HoldFrame(const tagAviFrameinfo& info) {
    m_held = info;
    m_hasHeld = true;
}

long CThreadMakeAVI::GetNextFrame(tagAviFrameinfo& info) {
    std::memset(&info, 0, sizeof info);
    if (m_hasHeld) {
        info = m_held;
        m_hasHeld = false;
        return 0;
    }
    if (!m_pQueue)
        return E_FAIL_CODE;
    for (;;) {
        if (m_bExit.load() || m_stopRequest.load())
            return E_FAIL_CODE;
        void* item = nullptr;
        while (m_pQueue->GetItemCount() == 0) {
            if (m_bExit.load() || m_stopRequest.load())
                return E_FAIL_CODE;
            m_idle.Set();
            SleepMs(kIdleStepMs);
        }
        m_idle.Reset();
        if (!m_pQueue->GetItem(&item) || !item)
            return E_FAIL_CODE;
        std::unique_ptr<CVFrame2> frame(static_cast<CVFrame2*>(item));
        const CSIBoxIndex* index = frame->GetIndex();
        const bool pending = m_firstFramePending.load();
        bool usable = index && index->FrameID.GetCamera() <= kMaxCamera;
        if (usable && !m_decoder.IsMatchCurrentDecompress(index->byCodecType)) {
            usable = IsCodecType(index->byCodecType);
            if (usable) {
                long type = index->byCodecType;
                long output = kDecoderOutput;
                m_decoder.RestartDecompress(&type, &output);
            }
        }
        if (usable && pending && index->byFrameType != 1)
            usable = false;
        if (!usable) {
            // Until the first frame is delivered a frame that cannot start the picture is dropped;
            // after it, such a frame ends the part.
            if (!pending)
                return E_FAIL_CODE;
            SleepMs(kIdleStepMs);
            continue;
        }
        BYTE* video = nullptr;
        long videoLength = 0;
        frame->GetVideoBuffer(&video, &videoLength);
        BYTE* picture = nullptr;
        long size = 0;
        if (m_decoder.SetFrame(video, videoLength, &picture, &size) != DM_OK)
            return E_FAIL_CODE;
        long width = 0;
        long height = 0;
        m_decoder.GetDecompressedImageRes(&width, &height);
        if (width <= 0 || height <= 0 || width > plat::media::kMaxPictureWidth ||
            height > plat::media::kMaxPictureHeight || size < static_cast<long>(width) * height * 2)
            return E_FAIL_CODE;
        const CVTime time = index->GetFrameTime();
        // A frame at the range's very start belongs to it (the client's first key frame is often
        // there); only earlier ones are left out.
        if (time < m_StartTime) {
            if (!pending)
                return E_FAIL_CODE;
            continue;
        }
        SYSTEMTIME local{};
        time.GetLocalSystemTime(&m_Init.timeZone, &local, nullptr);
        if (index->byAudioFormat == 1 || index->byAudioFormat == 21) {
            BYTE* audio = nullptr;
            long audioLength = 0;
            frame->GetAudioBuffer(&audio, &audioLength);
            if (audio && audioLength > 0) {
                const size_t n = std::min(static_cast<size_t>(audioLength), AVI_FRAME_AUDIO_SIZE);
                std::memcpy(info.byAudio, audio, n);
                info.nAudioLength = static_cast<int32_t>(n);
            }
        }
        info.pPicture = picture;
        info.nWidth = static_cast<int32_t>(width);
        info.nHeight = static_cast<int32_t>(height);
        info.Time = local;
        m_firstFramePending.store(false);
        return 0;
    }
}
