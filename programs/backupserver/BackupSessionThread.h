// CBackupSessionThread, the thread of one backup session: it takes the client's commands out of the
// session's receive buffer one at a time and handles them: login, drive list, uploads block by
// block with the disk space after each, the compressor list and AVI exports. An upload replaces
// the file of its name only when it ends; one cut off before leaves that file as it was.
//
// Nothing but a login is handled before a login with the right password. Files and folders go only
// into the backup root; a path that would leave it, or an upload larger than the free space of its
// drive, is answered as a file that cannot be created. An upload never writes more bytes than its
// request announced.
#pragma once

#include "libs/filetransfer/lanmere/FTMessages.h"
#include "programs/backupserver/ServerThread.h"
#include "programs/backupserver/UploadTarget.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class CBackupServerCore;
class CBackupSessionSocket;
class CDizudeAviSession;

class CBackupSessionThread : public CServerThread {
public:
    CBackupSessionThread(CBackupServerCore* core, CBackupSessionSocket* socket);
    ~CBackupSessionThread() override;

    void* ThreadProc(void* param) override;

    // Asks the body to end: quit message, stop flag and exit flag.
    void Stop();
    // A login has been handled, whatever its password.
    bool InfoReceived() const { return m_infoReceived.load() != 0; }
    bool LoggedIn() const { return m_loggedIn.load(); }
    // The CD-ROM drives whose folders this session wrote into (a mask of CServerDiscWriter's
    // bits), and whether it ended with nothing cut off or refused: read once the thread has ended.
    uint32_t DiscDrives() const { return m_discDrives.load(); }
    bool EndedWhole() const { return m_endedWhole.load(); }

    // Handles one command payload; the body calls it for every payload it takes out. Nothing is
    // handled after a failed upload or once the thread is asked to stop.
    void HandlePayload(ft::View payload);

private:
    void OnLogin(ft::View payload);
    void OnDriveList();
    void OnUploadRequest(ft::View payload);
    void OnDataBlock(ft::View payload);
    void OnEndOfFile();
    void OnCodecList();
    void OnAviStart(ft::View payload, bool fullName);
    void OnAviFrame(ft::View payload);
    void OnAviEnd();
    void Reply(const ft::Bytes& payload);
    void ReplyCode(uint16_t code) { Reply(ft::EncodeHeader(code)); }
    // Answers 5 and handles nothing more: the file cannot be created or written.
    void FailUpload();
    // True when the drive of the destination has room for the upload; else it is refused as a
    // file that cannot be created, before anything is written, and the log box says why.
    bool RoomFor(const std::filesystem::path& local, const std::string& wirePath, uint32_t size);
    void EndAviSession();
    // A file or export goes into the drive of the wire path: a CD-ROM drive's disc waits for it.
    void NoteDrive(std::string_view wirePath);

    CBackupServerCore* m_core;
    CBackupSessionSocket* m_socket;
    std::atomic<int32_t> m_infoReceived{0};
    std::atomic<bool> m_loggedIn{false};
    std::atomic<int32_t> m_stop{0};
    std::string m_destinationPath;            // as the client named it
    std::filesystem::path m_destinationLocal; // where it is written; empty when refused
    bool m_uploadAccepted = false;            // between 6 and 4
    uint64_t m_uploadSize = 0;                // the size the request announced: the most it writes
    CUploadTarget m_destinationFile;          // the file only at the end of the upload
    uint8_t m_clientInfo[130] = {};
    int32_t m_diskTotalMb = 0;
    int32_t m_diskFreeMb = 0;
    std::unique_ptr<CDizudeAviSession> m_aviSession;
    std::atomic<uint32_t> m_discDrives{0};
    std::atomic<bool> m_broken{false}; // an upload failed or was refused
    std::atomic<bool> m_endedWhole{false};
};
