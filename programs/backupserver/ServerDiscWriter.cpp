/*
 * Counts the sessions using each drive and, when the last one leaves, queues one job that the
 * worker thread turns into a disc write and a report. Each BeginUse needs its EndUse, or the drive
 * is never queued. The lock guards counts, cut-off marks, queue and ending flag, but is not held
 * during a write or report, so sessions can come and go meanwhile.
 */
#include "programs/backupserver/ServerDiscWriter.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/disc/DiscDrive.h"

#include <cctype>
#include <chrono>
#include <ctime>

namespace {

int Index(char letter) {
    // The cast matters: toupper is undefined for a negative char other than EOF.
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

} // namespace

CServerDiscWriter::CServerDiscWriter(Report report) : m_report(std::move(report)) {
    m_thread.Start([this] { Body(); });
}

CServerDiscWriter::~CServerDiscWriter() {
    {
        // Set under the lock, so Body cannot miss the wake-up between testing the flag and going
        // to sleep.
        std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.Join();
}

bool CServerDiscWriter::IsDiscDrive(char letter) {
    return Index(letter) >= 0 && plat::GetDriveKind(letter) == plat::DriveKind::CdRom;
}

uint32_t CServerDiscWriter::LetterBit(char letter) {
    const int index = Index(letter);
    return index < 0 ? 0 : 1u << index;
}

void CServerDiscWriter::BeginUse(char letter) {
    const int index = Index(letter);
    if (index < 0)
        return;
    std::lock_guard guard(m_lock);
    ++m_users[static_cast<size_t>(index)];
}

void CServerDiscWriter::EndUse(uint32_t drives, bool whole) {
    {
        std::lock_guard guard(m_lock);
        for (size_t index = 0; index < m_users.size(); ++index) {
            // Skipping a drive without users keeps its count from going below zero.
            if (!(drives & (1u << index)) || m_users[index] == 0)
                continue;
            // One cut-off session marks the whole group: with two on D, the first cut off and the
            // second whole, the count goes 2, 1, 0 and the job is queued as not whole.
            m_cutOff[index] = m_cutOff[index] || !whole;
            // The disc takes the folder once, closed: only when no other backup still arrives there.
            if (--m_users[index] > 0)
                continue;
            m_jobs.push_back(Job{static_cast<char>('A' + index), !m_cutOff[index]});
            m_cutOff[index] = false;
        }
    }
    m_changed.notify_all();
}

void CServerDiscWriter::Body() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            // Empty here means the server is ending; the thread leaves only after each queued job
            // has been reported.
            if (m_jobs.empty())
                return;
            job = m_jobs.front();
            m_jobs.pop_front();
            // At the server's end the drives still waiting are not written: their backups stay.
            if (m_ending) {
                lock.unlock();
                if (m_report)
                    m_report(job.letter, kServerEnded);
                continue;
            }
        }
        const int32_t outcome = job.whole ? Write(job.letter) : kNotWhole;
        if (m_report)
            m_report(job.letter, outcome);
    }
}

int32_t CServerDiscWriter::Write(char letter) const {
    const time_t now = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    return static_cast<int32_t>(plat::disc::WriteFolder(
        plat::disc::DiscDevice(letter), plat::DriveFolder(letter),
        plat::disc::BackupVolumeId(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min)));
}
