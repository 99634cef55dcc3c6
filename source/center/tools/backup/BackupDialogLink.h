// The immediate backup dialog as the Save command uses it: the offered types in; the chosen type,
// the drive letter and the filled schedule out. The backup part makes the real dialog behind it;
// the command only runs it.
#pragma once

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/ui/WinDefs.h"

#include <array>
#include <string>

class CBackupDialogLink {
public:
    // The types the radio buttons stand for.
    static constexpr int kStill = 0;
    static constexpr int kEncrypted = 1;
    static constexpr int kAvi = 2;
    // A type's bit in the offered types.
    static constexpr int Offered(int type) { return 1 << type; }

    virtual ~CBackupDialogLink() = default;
    virtual void SetCameraNames(const std::array<std::string, 16>& names) = 0;
    virtual void SetDizudeSite(int connected) = 0;
    virtual void SetServerAviOption(int on) = 0;
    // Runs the dialog offering the types (a bit set of Offered(type)); IDOK when confirmed.
    virtual INT_PTR DoModal(int offeredTypes) = 0;
    virtual int GetBackupType() const = 0;
    virtual char GetDriveLetter() const = 0;
    virtual const BACKUP_SCHEDULE3& GetSchedule() const = 0;
    // The file-transfer client's 8 bytes for a site's own backup, and how its file was read (empty
    // unless it was read whole).
    virtual std::string ReadTransferClientInfo(lanmere::ClientInfoRead& read) const = 0;
};
