// CServerDiscWriter, the backup server's side of backups that arrive into a CD-ROM drive's folder.
// Such a folder holds what its disc is to hold: once every session that wrote into it has ended
// (its "End backup"), the folder is written to the blank disc in the drive's burner, one write at a
// time on a thread of its own. A backup that did not arrive whole is not written (a closed disc
// could not take the rest), and neither is one the disc cannot take: it stays in the folder, and
// the report says so and why, so that nobody believes it is on the disc.
#pragma once

#include "platform/base/Thread.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class CServerDiscWriter {
public:
    // What became of a drive's backups: kWritten, kNotWhole, kServerEnded (the server ended before
    // the write), or the disc layer's failure (plat::disc::DiscResult, 1 to 7).
    static constexpr int32_t kWritten = 0;
    static constexpr int32_t kNotWhole = 100;
    static constexpr int32_t kServerEnded = 101;
    using Report = std::function<void(char letter, int32_t outcome)>;

    explicit CServerDiscWriter(Report report);
    // Finishes the write in hand; a drive still waiting for its write is reported as kept.
    ~CServerDiscWriter();
    CServerDiscWriter(const CServerDiscWriter&) = delete;
    CServerDiscWriter& operator=(const CServerDiscWriter&) = delete;

    // True when the letter is a CD-ROM drive of the drive map.
    static bool IsDiscDrive(char letter);
    // The bit of a drive letter in a mask of drives (A is bit 0); 0 for anything else.
    static uint32_t LetterBit(char letter);

    // A session begins to write into the drive's folder (once per session and drive).
    void BeginUse(char letter);
    // A session that wrote into the drives of the mask has ended; whole is false when something of
    // it was cut off or refused. A drive that no session uses any more is written to its disc.
    void EndUse(uint32_t drives, bool whole);

private:
    struct Job {
        char letter;
        bool whole;
    };
    void Body();
    int32_t Write(char letter) const;

    Report m_report;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::array<int, 26> m_users{};   // sessions writing into each drive
    std::array<bool, 26> m_cutOff{}; // a session of the drive's current backups was cut off
    std::deque<Job> m_jobs;
    bool m_ending = false;
    plat::Thread m_thread; // last: joined before the members it uses go
};
