/*
 * Runs one AVI export: the init record becomes a time range and a camera position, a maker is
 * started on the session's queue, and each valid frame is copied into that queue for it. Setup has
 * to succeed first, since without a maker every frame is answered as stopped. Replies come from
 * the maker's state, which is how the client learns to go on or to give up. Drain gives the maker
 * time to catch up, and End then drops what still waits.
 */
#include "programs/backupserver/DizudeAviSession.h"

#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "programs/backupserver/BackupLog.h"

#include <bit>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr uint32_t kCameraBits = 0xFFFF;
constexpr int kRoomWaitMs = 10;
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

// The progress step runs on the first frame and every twentieth after it, counted over the whole
// process.
std::atomic<uint32_t> g_progressCounter{0};

// The queue hands its items back untyped; the cast makes delete run the frame's own destructor.
void FreeFrame(void* item) {
    delete static_cast<CVFrame2*>(item);
}

} // namespace

CDizudeAviSession::CDizudeAviSession() : m_queue(FreeFrame) {}

CDizudeAviSession::~CDizudeAviSession() {
    EndMaker();
}

// The difference is in hundredths of a second, 6000 to the minute, and part minutes are dropped:
// 90 seconds give 9000 / 6000 = 1. The cap lets a result be multiplied by five and still fit a
// long.
long CDizudeAviSession::RangeMinutes(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init) {
    const CVTime start(init.startDay, init.startCsec);
    const CVTime end(init.endDay, init.endCsec);
    const int64_t minutes = std::llabs(CVTime::GetDiffCSec(start, end)) / 6000;
    return minutes > LONG_MAX / 5 ? LONG_MAX / 5 : static_cast<long>(minutes);
}

// Any state not named here is answered as stopped.
uint16_t CDizudeAviSession::ReplyForState(AVI_RESULT state) {
    switch (state) {
    case AVI_RESULT_IDLE:
        return ft::kRepAviIdle;
    case AVI_RESULT_RUNNING:
    case AVI_RESULT_PICTURE:
        return ft::kRepAviNext;
    case AVI_RESULT_NO_SPACE:
        return ft::kRepAviNoSpace;
    default:
        return ft::kRepAviStopped;
    }
}

// The maker works on the queue, so it is ended and destroyed before the queue is emptied. Without
// a maker the queue is left untouched, which is why Setup and End empty it themselves.
void CDizudeAviSession::EndMaker() {
    if (!m_maker)
        return;
    m_maker->EndMakeAVI();
    m_maker->Exit();
    m_maker.reset();
    m_queue.RemoveAll();
}

bool CDizudeAviSession::Setup(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init, bool fullName,
                              const std::filesystem::path& folder, int aviCompressorFlag) {
    EndMaker();
    m_queue.RemoveAll();
    m_init = init;
    // Corrected before use, because both local times below and the maker take the zone from this
    // copy.
    m_init.timeZone = CThreadMakeAVI::SaneTimeZone(init.timeZone);
    m_fullName = fullName;
    const CVTime start(init.startDay, init.startCsec);
    const CVTime end(init.endDay, init.endCsec);
    m_localStart = SYSTEMTIME{};
    m_localEnd = SYSTEMTIME{};
    start.GetLocalSystemTime(&m_init.timeZone, &m_localStart, nullptr);
    end.GetLocalSystemTime(&m_init.timeZone, &m_localEnd, nullptr);
    CVFileTransUtil::StringToDirectory(folder.string(), 1);

    const uint32_t mask = init.cameraMask & kCameraBits;
    m_cameraCount = std::popcount(mask);
    m_cameraOrdinal = 0;
    const uint32_t camera = init.cameraNumber;
    // The ordinal counts the mask bits below the camera's own, plus one. With cameras 2, 3 and 5
    // in the mask (binary 10110), camera 5 keeps 0110 of the lower bits, two cameras, and is
    // third. A camera outside 1 to 16 or not in the mask stays at 0, which holds the progress at
    // 0.
    if (camera >= 1 && camera <= 16 && (mask & (1u << (camera - 1))) != 0)
        m_cameraOrdinal = std::popcount(mask & ((1u << (camera - 1)) - 1)) + 1;
    m_start = start.GetGMTTimeT();
    m_end = end.GetGMTTimeT();
    const int64_t span = m_end - m_start;
    m_span = span > INT32_MAX ? INT32_MAX : (span < INT32_MIN ? INT32_MIN : static_cast<int32_t>(span));
    m_lastAviFile.clear();

    // If either side is zero, both fall back to the default, so a given width is not paired with a
    // default height.
    const bool sized = init.width != 0 && init.height != 0;
    const int64_t width = sized ? init.width : kDefaultWidth;
    const int64_t height = sized ? init.height : kDefaultHeight;
    const std::string destination = ft::FieldText(init.destination, sizeof init.destination);
    const std::string name = ft::FieldText(init.cameraName, sizeof init.cameraName);
    const std::string overlay = ft::FieldText(init.overlayTemplate, sizeof init.overlayTemplate);
    // Kept local until it accepts the export, so a refusal leaves the session without a maker.
    auto maker = std::make_unique<CThreadMakeAVI>();
    // Sizes from the wire that no int holds are refused like every size beyond the buffers.
    if (width > INT32_MAX || height > INT32_MAX ||
        !maker->InitSetup(&m_queue, m_init, ft::FieldText(init.compressor, sizeof init.compressor),
                          destination, static_cast<int>(init.cameraNumber), name.c_str(),
                          {init.textX, init.textY}, static_cast<uint32_t>(init.positionMode), overlay.c_str(),
                          static_cast<int>(std::min<uint32_t>(init.partMinutes, INT32_MAX)), m_localStart,
                          m_localEnd, kMinimumFreeMb, aviCompressorFlag, static_cast<int>(width),
                          static_cast<int>(height), fullName ? 1 : 0))
        return false;
    m_maker = std::move(maker);
    return true;
}

// Needs a maker. The file name is looked at only on these steps, so the log lines for a change of
// file come with the first step after it, and a file begun and finished between two steps gets
// none.
void CDizudeAviSession::ProgressStep(const CVFrame2& frame, CBackupLog& log, const ProgressView& view) {
    std::string current;
    m_maker->GetCurrentAVIFileName(current);
    if (current != m_lastAviFile) {
        if (!m_lastAviFile.empty())
            log.AddLine(m_lastAviFile + " : End copy");
        m_lastAviFile = current;
        log.AddLine(current + " : Start copy");
    }
    const CSIBoxIndex* index = frame.GetIndex();
    const double percent = index ? ProgressPercent(index->GetFrameTime().GetGMTTimeT()) : 0.0;
    if (view)
        view(current, static_cast<float>(percent));
}

uint16_t CDizudeAviSession::QueueFrame(ft::View frame, CBackupLog& log, const ProgressView& view,
                                       const std::atomic<int32_t>& stop) {
    if (!m_maker)
        return ft::kRepAviStopped;
    if (CheckFrameBuffer(frame.data(), frame.size(), VF_VERSION_2) == VS_OK) {
        auto copy = std::make_unique<CVFrame2>();
        if (copy->Create(const_cast<BYTE*>(frame.data()), static_cast<long>(frame.size()), 1) == 1) {
            // An idle maker ends the wait even with seven frames queued, so the client gets its
            // answer without waiting for room. If stop is set first, the frame is freed here
            // unqueued.
            while (stop.load() == 0) {
                const bool room = m_queue.GetItemCount() < kMaxQueuedFrames;
                if (m_maker->GetAviBackupState() == AVI_RESULT_IDLE || room) {
                    // The step reads the frame, so it runs before release gives the frame to the
                    // queue, where the maker may take it at once.
                    if (g_progressCounter.fetch_add(1) % kProgressEvery == 0)
                        ProgressStep(*copy, log, view);
                    m_queue.AddItem(copy.release());
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kRoomWaitMs));
            }
        }
    }
    return ReplyForState(m_maker->GetAviBackupState());
}

// Waits in slices of 200 ms, at most 600 of them, so that a stop is noticed between two slices.
void CDizudeAviSession::Drain(const std::atomic<int32_t>& stop) {
    if (!m_maker)
        return;
    constexpr uint32_t kSliceMs = 200;
    for (uint32_t waited = 0; waited < kDrainLimitMs && stop.load() == 0; waited += kSliceMs)
        if (m_maker->WaitUntilDrained(kSliceMs))
            return;
}

// Cameras before this one count as whole ranges. For the second of four cameras, a range of 600
// seconds and a frame 300 seconds in, that is (600 + 300) / 2400, or 37.5 percent.
double CDizudeAviSession::ProgressPercent(int64_t frameTime) const {
    if (m_span <= 0 || m_cameraCount <= 0 || m_cameraOrdinal <= 0 || frameTime < m_start)
        return 0.0;
    const double done =
        static_cast<double>(m_cameraOrdinal - 1) * m_span + static_cast<double>(frameTime - m_start);
    return done / (static_cast<double>(m_cameraCount) * m_span) * 100.0;
}

// Clearing the name keeps a second call from logging the end line again. No line is written if no
// progress step ever saw a file.
void CDizudeAviSession::End(CBackupLog& log) {
    if (!m_lastAviFile.empty()) {
        log.AddLine(m_lastAviFile + " : End copy");
        m_lastAviFile.clear();
    }
    EndMaker();
    m_queue.RemoveAll();
}
