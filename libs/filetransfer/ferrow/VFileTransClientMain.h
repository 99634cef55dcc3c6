// CVFileTransClientMain, the transfer client's object for its owner: the owner derives from it,
// implements OnReceiveMsg and drives everything through Process with requests 101 to 110; the
// library answers with notices 201 to 213 on its own threads (connection reader and worker), so
// OnReceiveMsg must be safe for calls from several threads at once.
//
// An owner whose OnReceiveMsg uses its own members calls RemoveAllClientSocket in its destructor:
// after that no notice reaches it.
#pragma once

#include "libs/filetransfer/ferrow/VFTMsg.h"
#include "platform/base/Settings.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CVFTClientSocket;

// Progress of the current upload: what the backup engine shows.
struct tagUPLOAD_STATUS {
    int32_t fileLength; // bytes of the local file
    int32_t position;   // bytes of it read so far
    int32_t totalMb;    // the server's destination drive
    int32_t usedMb;     // total - free
};
static_assert(sizeof(tagUPLOAD_STATUS) == 16);

// An area the library gives out for its owner and never uses itself.
struct tagSHARE_MEMORY {
    uint8_t bytes[1024];
};

class CVFileTransClientMain {
public:
    CVFileTransClientMain();
    virtual ~CVFileTransClientMain();
    CVFileTransClientMain(const CVFileTransClientMain&) = delete;
    CVFileTransClientMain& operator=(const CVFileTransClientMain&) = delete;

    virtual void OnReceiveMsg(CVFTMsg& msg) = 0;

    void SetParent(void* parent) { m_parent = parent; }
    void* GetParent() const { return m_parent; }

    // The one entry for requests; param1 is not used, param2 names the connection (its handle).
    void Process(CVFTMsg& msg);
    // Starts a connection to the record's address on the backup server's port. 0.
    long Connect(const tagCONNECT_INFORMATION* info);
    // Closes the connection and drops it.
    void Disconnect(CVFTClientSocket* socket);
    // Drops a connection of this client (others are ignored); it is destroyed once its threads
    // have let go of it.
    void RemoveClientSocket(CVFTClientSocket* socket);
    void RemoveAllClientSocket();
    // The connection with that handle, or null.
    CVFTClientSocket* GetClientSocket(uint32_t socketHandle);
    // Kinds 1, 2 and -1 give the three areas; others null.
    tagSHARE_MEMORY* GetFileTransMemoryMapFile(int kind);

    // The upload progress, read whole under its lock (the worker updates it on disk-space replies).
    tagUPLOAD_STATUS GetUploadStatus() const;
    // Called by a connection's worker on a disk-space reply: stores the figures when the used
    // megabytes differ from the stored ones.
    void UpdateUploadStatus(int64_t fileLength, int64_t position, uint32_t totalMb, uint32_t freeMb);

    // A string value of the settings store ("" when the key or value cannot be read; at most 254
    // characters), and the writing of one (the key is made when missing).
    static std::string GetRegValueString(plat::Hive root, std::string_view key, std::string_view name);
    static void SetRegValueString(plat::Hive root, std::string_view key, std::string_view name,
                                  std::string_view text);

private:
    std::shared_ptr<CVFTClientSocket> Find(uint32_t socketHandle);
    void Upload(CVFTClientSocket& socket, const CVFTMsg& msg);

    mutable std::mutex m_listLock;
    std::vector<std::shared_ptr<CVFTClientSocket>> m_sockets;
    mutable std::mutex m_statusLock;
    tagUPLOAD_STATUS m_UploadStatus{};
    void* m_parent = nullptr;
    tagSHARE_MEMORY m_share[3]{};
};
