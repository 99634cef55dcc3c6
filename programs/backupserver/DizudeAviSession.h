// CDizudeAviSession, one AVI export of a backup session: the export's init record with the camera's
// place among the exported cameras and the time range, from which the export's progress is
// reckoned. The frames go to the AVI maker; without a maker a frame is answered as by a maker that
// has stopped taking frames (12), and its bytes are dropped.
#pragma once

#include "libs/filetransfer/lanmere/FTMessages.h"

#include <cstdint>
#include <filesystem>
#include <string>

class CBackupLog;

class CDizudeAviSession {
public:
    // Whole minutes of the record's time range, however its ends are ordered.
    static long RangeMinutes(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init);

    // Takes the record, reckons the camera count and ordinal and the range in seconds since 1970,
    // and makes the destination folder (already checked to lie in the backup root).
    void Setup(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& init, bool fullName,
               const std::filesystem::path& folder);
    // Hands a frame on and answers the reply code for the maker's state after it.
    uint16_t QueueFrame(ft::View frame);
    // Progress in percent of a frame of the given time (seconds since 1970): the camera's share of
    // all the cameras' ranges done so far. 0 when the range is empty, the camera is not in the mask
    // or the frame lies before the start.
    double ProgressPercent(int64_t frameTime) const;
    // Ends the export: the last AVI file gets its end line in the backup log.
    void End(CBackupLog& log);

    bool HasMaker() const { return false; }
    int32_t GetCameraCount() const { return m_cameraCount; }
    int32_t GetCameraOrdinal() const { return m_cameraOrdinal; }
    int32_t GetSpan() const { return m_span; }
    bool IsFullName() const { return m_fullName; }
    const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO& GetInit() const { return m_init; }

private:
    ft::tagDIZUDE_AVI_BACKUP_INIT_INFO m_init{};
    bool m_fullName = false;
    int32_t m_cameraCount = 0;
    int32_t m_cameraOrdinal = 0;
    int64_t m_start = 0;
    int64_t m_end = 0;
    int32_t m_span = 0;
    std::string m_lastAviFile;
};
