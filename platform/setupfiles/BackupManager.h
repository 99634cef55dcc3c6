// CBackupManager, a recorder's backup settings: its schedule list. The backup job queue asks it
// for the schedules that fall due.
#pragma once

#include "platform/setupfiles/BackupSchedule.h"

class CBackupManager {
public:
    CBackupManager() = default;
    CBackupManager(const CBackupManager&) = delete;
    CBackupManager& operator=(const CBackupManager&) = delete;
    virtual ~CBackupManager() = default;

    // Starts an empty schedule list for the recorder's time zone (null: this machine's).
    bool Create(const TIME_ZONE_INFORMATION* timeZone) { return m_schedule.Create(timeZone); }
    CBackupSchedule* GetBackupSchedule() { return &m_schedule; }
    const CBackupSchedule* GetBackupSchedule() const { return &m_schedule; }

private:
    CBackupSchedule m_schedule;
};
