#include "libs/engine/AviBackupMaker.h"

#include "libs/engine/SeqBmpSource.h"
#include "libs/engine/VThreadBackup.h"
#include "platform/media/AviGraph.h"
#include "platform/media/AviPartPlan.h"
#include "platform/media/MediaCodes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t kWaitSliceMs = 1000;

std::string UpToLastDot(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

CAviBackupMaker::CAviBackupMaker() : m_carried(static_cast<size_t>(kBufferWidth) * kBufferHeight * 3, 0) {}

CAviBackupMaker::~CAviBackupMaker() = default;

void CAviBackupMaker::Bind(const tagBACKUP_AVI_OPTIONS& options, CVThreadBackup* thread) {
    m_Options = options;
    m_pThread = thread;
    m_partDone.Reset();
}

std::string CAviBackupMaker::PartFileName(int64_t i, int64_t n, long partNumber, int64_t start, int64_t end) {
    const std::string destination = m_pThread->GetDestPath();
    if (EndsWith(destination, kFixedName)) {
        // The fixed name goes to the first file made while no file holds it; later parts and
        // cameras, and the files of a later export while an earlier one's is there, get free names
        // beside it: a file already there is evidence and is never written over.
        std::string name = destination;
        return CVThreadBackup::GetAppropriateFilename(name) ? name : std::string();
    }
    std::string base;
    if (m_pThread->HasExplicitTarget()) {
        if (n < 2) {
            base = destination;
        } else {
            char part[48];
            std::snprintf(part, sizeof part, " %lldof%lld .avi", static_cast<long long>(i),
                          static_cast<long long>(n));
            base = UpToLastDot(destination) + part;
        }
    } else {
        const SYSTEMTIME s = plat::media::CalendarTime(start);
        const SYSTEMTIME e = plat::media::CalendarTime(end);
        char stamp[96];
        std::snprintf(stamp, sizeof stamp, "\\%.2d%.2d%.4d-%.2d%.2d%.2d~%.2d%.2d%.4d-%.2d%.2d%.2d.avi",
                      s.wMonth, s.wDay, s.wYear, s.wHour, s.wMinute, s.wSecond, e.wMonth, e.wDay, e.wYear,
                      e.wHour, e.wMinute, e.wSecond);
        base = destination + stamp;
    }
    char camera[24];
    std::snprintf(camera, sizeof camera, " [%02ld].avi", partNumber);
    std::string name = UpToLastDot(base) + camera;
    return CVThreadBackup::GetAppropriateFilename(name) ? name : std::string();
}

void CAviBackupMaker::MakePart(const std::string& fileName, int64_t start, int64_t end) {
    CSeqBmpSource source(this, plat::media::CalendarTime(start), plat::media::CalendarTime(end), end - start);
    plat::media::AviGraph graph;
    plat::media::AviGraphSettings settings;
    settings.compressorName =
        std::string(m_Options.szCompressor, strnlen(m_Options.szCompressor, sizeof m_Options.szCompressor));
    settings.builtInCompressor = m_nCompressorFlag != 0;
    settings.width = m_nWidth;
    settings.height = m_nHeight;
    settings.file = CVThreadBackup::LocalPath(fileName);
    m_partDone.Reset();
    if (graph.Build(settings, &source) != plat::media::kMediaOk || graph.Run() != plat::media::kMediaOk) {
        // No compressor of that name, a size it refuses, or a file that cannot be made.
        MarkPartFailed(true);
        graph.Stop();
        return;
    }
    // The part ends when its source says so or its stream ends otherwise; one that stops moving
    // for too long is given up.
    plat::Event* events[] = {&m_partDone, &graph.StreamEndedEvent()};
    int64_t lastSamples = 0;
    uint32_t still = 0;
    while (plat::WaitForAny(events, kWaitSliceMs) == plat::kWaitTimeout) {
        const int64_t samples = graph.SamplesDelivered();
        still = samples == lastSamples ? still + kWaitSliceMs : 0;
        lastSamples = samples;
        if (still >= kStallLimitMs) {
            MarkPartFailed(true);
            break;
        }
    }
    if (graph.Stop() != plat::media::kMediaOk)
        MarkPartFailed(true);
    if (graph.SamplesDelivered() == 0)
        MarkPartFailed(false);
}

long CAviBackupMaker::MakeParts(long partNumber) {
    m_nFilesMade = 0;
    m_bFailedHard = false;
    if (m_nSplitMinutes < 1 || !m_pThread) {
        // A split of no minutes would make no sense of the range: nothing is made.
        m_bFailedHard = true;
        return 1;
    }
    const TIME_ZONE_INFORMATION* zone = m_pThread->GetVIFManager()->GetTimeZoneInfo();
    SYSTEMTIME localStart{};
    SYSTEMTIME localEnd{};
    m_pThread->GetVStartTime().GetLocalSystemTime(zone, &localStart, nullptr);
    m_pThread->GetVEndTime().GetLocalSystemTime(zone, &localEnd, nullptr);
    const plat::media::AviPartPlan plan(
        localStart, localEnd,
        static_cast<int>(std::min<long>(m_nSplitMinutes, plat::media::AviPartPlan::kMaxSplitMinutes)));
    m_bFirstPart = true;
    m_bCarried = false;
    bool failed = false;
    for (int64_t i = 0; i < plan.PartCount(); ++i) {
        // After a stop no further part is opened.
        if (m_bStop.load())
            break;
        m_bPartFailed.store(false);
        m_bPartFailedHard.store(false);
        const std::string name =
            PartFileName(i, plan.PartCount(), partNumber, plan.PartStart(i), plan.PartEnd(i));
        std::error_code ec;
        if (name.empty()) {
            // Every free form of the name is taken (or the folder cannot hold a file): the part
            // is not written rather than written over another file.
            MarkPartFailed(true);
        } else {
            MakePart(name, plan.PartStart(i), plan.PartEnd(i));
        }
        if (m_bPartFailed.load()) {
            // The name was claimed by this part alone: its file, if any, is this part's own.
            if (!name.empty())
                std::filesystem::remove(CVThreadBackup::LocalPath(name), ec);
            failed = true;
            m_bFailedHard = m_bFailedHard || m_bPartFailedHard.load();
        } else if (std::filesystem::exists(CVThreadBackup::LocalPath(name), ec)) {
            ++m_nFilesMade;
        }
        m_nLastPart = static_cast<long>(i);
        m_bFirstPart = false;
    }
    return failed ? 1 : 0;
}
