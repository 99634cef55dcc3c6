#include "programs/backupserver/DizudeAviSession.h"

#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "platform/tools/VTime.h"
#include "programs/backupserver/BackupLog.h"

#include <bit>
#include <climits>
#include <cstdlib>

namespace {

constexpr uint32_t kCameraBits = 0xFFFF;

} // namespace

long CDizudeAviSession::RangeMinutes(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init) {
    const CVTime start(init.startDay, init.startCsec);
    const CVTime end(init.endDay, init.endCsec);
    const int64_t minutes = std::llabs(CVTime::GetDiffCSec(start, end)) / 6000;
    return minutes > LONG_MAX / 5 ? LONG_MAX / 5 : static_cast<long>(minutes);
}

void CDizudeAviSession::Setup(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init, bool fullName,
                              const std::filesystem::path& folder) {
    m_init = init;
    m_fullName = fullName;
    CVFileTransUtil::StringToDirectory(folder.string(), 1);
    const uint32_t mask = init.cameraMask & kCameraBits;
    m_cameraCount = std::popcount(mask);
    m_cameraOrdinal = 0;
    const uint32_t camera = init.cameraNumber;
    if (camera >= 1 && camera <= 16 && (mask & (1u << (camera - 1))) != 0)
        m_cameraOrdinal = std::popcount(mask & ((1u << (camera - 1)) - 1)) + 1;
    m_start = CVTime(init.startDay, init.startCsec).GetGMTTimeT();
    m_end = CVTime(init.endDay, init.endCsec).GetGMTTimeT();
    const int64_t span = m_end - m_start;
    m_span = span > INT32_MAX ? INT32_MAX : (span < INT32_MIN ? INT32_MIN : static_cast<int32_t>(span));
}

uint16_t CDizudeAviSession::QueueFrame(ft::View /*frame*/) {
    // No maker takes the frame: it is dropped, and the client told that frames stop here.
    return ft::kRepAviStopped;
}

double CDizudeAviSession::ProgressPercent(int64_t frameTime) const {
    if (m_span <= 0 || m_cameraCount <= 0 || m_cameraOrdinal <= 0 || frameTime < m_start)
        return 0.0;
    const double done =
        static_cast<double>(m_cameraOrdinal - 1) * m_span + static_cast<double>(frameTime - m_start);
    return done / (static_cast<double>(m_cameraCount) * m_span) * 100.0;
}

void CDizudeAviSession::End(CBackupLog& log) {
    if (!m_lastAviFile.empty()) {
        log.AddLine(m_lastAviFile + " : End copy");
        m_lastAviFile.clear();
    }
}
