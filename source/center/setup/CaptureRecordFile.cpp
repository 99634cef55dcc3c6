/*
 * Keeps an editable capture record beside a reference copy and decides by comparing them whether
 * there is anything to send. Read fills both, edits touch only the record, WriteIfChanged stores
 * it locally, and Acknowledge moves the reference once the upload has succeeded.
 */
#include "source/center/setup/CaptureRecordFile.h"

#include "source/center/common/AppUtil.h"
#include "source/center/setup/MotionRules.h"
#include "source/center/setup/RecordFile.h"

#include <cstring>
#include <fstream>

// Both copies are zeroed bytewise, padding included, so a new object compares as unchanged.
CCaptureRecordFile::CCaptureRecordFile() {
    std::memset(&m_record, 0, sizeof m_record);
    std::memset(&m_acknowledged, 0, sizeof m_acknowledged);
}

bool CCaptureRecordFile::Read(const std::string& path) {
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return false;
    uint8_t bytes[kCaptureSetupSize];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // A short file is no error: the number of bytes actually read goes on to ReadCaptureBytes,
    // whose result marks an old site.
    const auto size = static_cast<size_t>(in.gcount());
    m_oldSite = ReadCaptureBytes(m_record, bytes, size);
    std::memcpy(&m_acknowledged, &m_record, sizeof m_record);
    m_loaded = true;
    return true;
}

bool CCaptureRecordFile::IsChanged() const {
    return std::memcmp(&m_record, &m_acknowledged, sizeof m_record) != 0;
}

// Leaves the reference alone, so the record still counts as changed until Acknowledge is called.
int CCaptureRecordFile::WriteIfChanged(const std::string& path) const {
    if (!IsChanged())
        return 0;
    const size_t size = m_oldSite ? kOldCaptureSetupSize : kCaptureSetupSize;
    return WriteRecordFile(path, &m_record, size) ? 1 : -1;
}

void CCaptureRecordFile::Acknowledge() {
    std::memcpy(&m_acknowledged, &m_record, sizeof m_record);
}

void CCaptureRecordFile::ResetAdjustment(int camera, bool guardPage) {
    if (camera < 0 || camera >= 16)
        return;
    m_record.acBrightness[camera] = 0;
    m_record.acContrast[camera] = 0;
    m_record.acHue[camera] = 0;
    m_record.acHorizontal[camera] = 0;
    m_record.acVertical[camera] = 0;
    m_record.abSwitch[camera] = 1;
    if (guardPage)
        m_record.abMono[camera] = 0;
}
