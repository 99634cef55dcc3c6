// CServerDriveTable, the drives the server offers its clients: every drive letter whose folder
// exists and lies in the backup root, in letter order, as 16-byte records of the drive-list reply.
// Taken when the server starts and again at each client's drive-list request.
#pragma once

#include "libs/filetransfer/lanmere/FTProtocol.h"

#include <cstdint>
#include <vector>

class CServerDriveTable {
public:
    // Windows drive types as the drive-list reply carries them.
    static constexpr uint32_t kDriveFixed = 3;

    void Build();
    int32_t GetCount() const { return static_cast<int32_t>(m_drives.size()); }
    const std::vector<ft::FT_DRIVE>& GetDrives() const { return m_drives; }

private:
    std::vector<ft::FT_DRIVE> m_drives;
};
