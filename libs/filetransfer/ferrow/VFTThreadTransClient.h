// CVFTThreadTransClient, the worker of one transfer connection: it takes the server's replies out
// of the connection's receive buffer in arrival order, drives an upload block by block and turns
// replies into notices for the owner. When nothing arrives for 80 seconds it reports the
// connection closed and ends.
#pragma once

#include "libs/filetransfer/lanmere/VFTThreadTrans.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CVFTClientSocket;
class CVFileTransClientMain;

class CVFTThreadTransClient : public CVFTThreadTrans {
public:
    static constexpr uint32_t kIdleLimitMs = 80000;
    static constexpr uint32_t kExitWaitMs = 500;

    // keepAlive holds the connection until the body has returned.
    CVFTThreadTransClient(CVFTClientSocket* socket, std::shared_ptr<void> keepAlive);
    ~CVFTThreadTransClient() override;

    void* ThreadProc(void* param) override;
    // Sets the exit flag only.
    void ExitEx() { m_bExit.store(true); }

    // The server's version text from the login reply (empty before it and after a refusal).
    std::string GetServerVersion() const;

    // Handles one reply payload of the server; the body calls it for every payload it takes out
    // of the connection's receive buffer.
    void HandlePayload(const BYTE* payload, int length);

    // Reply handlers.
    void PacketClientAuthen(const BYTE* payload, int length, int accepted);
    void PacketDriveList(const BYTE* payload, int length);
    void PacketFileUploadAllow();
    void PacketFileUploadNextData();
    void PacketFileServerUploadDriveInfo(const BYTE* payload, int length);
    void PacketFileUploadSuccess();
    void PacketReAviCodeList(const BYTE* payload, int length);

private:
    void __SendMsgParent(int32_t id, uint32_t param2, int length, const void* data, int autoFree);

    mutable std::mutex m_versionLock;
    char m_serverVersion[40] = {};
    int32_t m_reserved = 0;
    // Data bytes the upload's send packet holds room for: fixed when the packet is made, so a
    // later login reply with another version cannot make a block outgrow it.
    int m_nPacketBlock = 0;
    CVFTClientSocket* m_socket;
};
