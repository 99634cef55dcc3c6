/*
 * Runs the worker of a connection: posted messages wake it, it empties the receive buffer, and
 * each reply becomes a notice to the owner or the next step of an upload. The server sets the pace
 * of an upload: its permission opens the file and sends the first block, each disk-space reply
 * brings the next block, and an end-of-file frame follows the last. The handlers run one after
 * another on the worker's thread; the server's version is also read from other threads and has its
 * own lock.
 */
#include "libs/filetransfer/ferrow/VFTThreadTransClient.h"

#include "libs/filetransfer/ferrow/VFTClientSocket.h"
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "platform/base/Clock.h"

#include <cstring>
#include <vector>

namespace {

// How often the worker looks at its idle time and exit flag while no message comes.
constexpr uint32_t kMessageSliceMs = 100;

} // namespace

// m_socket is a plain pointer, so keepAlive has to be a reference to the same connection, as
// BeginThread passes it.
CVFTThreadTransClient::CVFTThreadTransClient(CVFTClientSocket* socket, std::shared_ptr<void> keepAlive)
    : m_socket(socket) {
    SetKeepAlive(std::move(keepAlive));
}

CVFTThreadTransClient::~CVFTThreadTransClient() {
    // The body uses this object's members: it must have ended before they go.
    m_bExit.store(true);
    // The wait has no limit, so it lasts as long as a notice still being handled by the owner. On
    // the worker's own thread it would never end and is left out.
    if (!IsCurrentThread())
        ThreadWait(plat::kInfinite);
}

std::string CVFTThreadTransClient::GetServerVersion() const {
    std::lock_guard guard(m_versionLock);
    return ft::FieldText(m_serverVersion, sizeof m_serverVersion);
}

void* CVFTThreadTransClient::ThreadProc(void* /*param*/) {
    // The idle watch: every thread message counts as activity; 80 seconds without one report the
    // connection closed. It is this connection's own: a busy connection beside it hides nothing.
    uint32_t lastActivity = plat::GetTickCount();
    while (!m_bExit.load()) {
        VFTThreadMessage message;
        if (!GetThreadMessage(message, kMessageSliceMs)) {
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x00000100 it gives 512 ms.
            if (plat::GetTickCount() - lastActivity > kIdleLimitMs) {
                __SendMsgParent(VFTMSG_CLOSED, 0, 0, nullptr, 1);
                break;
            }
            continue;
        }
        if (message.message == VFT_MSG_QUIT)
            break;
        if (message.message == VFT_MSG_IDLE_ALARM) {
            __SendMsgParent(VFTMSG_CLOSED, 0, 0, nullptr, 1);
            break;
        }
        lastActivity = plat::GetTickCount();
        CVTransBuffer& buffer = m_socket->GetReceiveBuffer();
        // One message empties the whole queue, so the messages posted for the other replies may
        // find nothing left. They do no harm and still count as activity.
        while (!m_bExit.load() && buffer.GetItemCount() > 0) {
            lastActivity = plat::GetTickCount();
            BYTE* payload = nullptr;
            int length = 0;
            // _InitSocket may clear the queue between the count and this call. A null payload then
            // leaves the inner loop, not the thread.
            buffer.RemoveFirst(&payload, &length);
            m_socket->SignalDrained();
            if (!payload)
                break;
            // The block is freed after the handler returns, also when it throws, so handlers must
            // not keep pointers into it. Notices carry their own copy.
            std::unique_ptr<BYTE[]> owned(payload);
            HandlePayload(payload, length);
        }
    }
    return nullptr;
}

void CVFTThreadTransClient::HandlePayload(const BYTE* payload, int length) {
    const ft::View view(payload, static_cast<size_t>(length));
    // Replies without the marker, of codes no server sends or too short for their code go unanswered.
    if (!ft::IsWellFormedReply(view))
        return;
    // The code can be read without a further test because IsWellFormedReply has turned away
    // replies too short to hold one.
    switch (*ft::PayloadCode(view)) {
    case ft::kRepDriveList:
        PacketDriveList(payload, length);
        break;
    case ft::kRepLoginAccepted:
        PacketClientAuthen(payload, length, 1);
        break;
    case ft::kRepLoginRefused:
        PacketClientAuthen(payload, length, 0);
        break;
    case ft::kRepUploadComplete:
        PacketFileUploadSuccess();
        break;
    case ft::kRepUploadFailed:
        m_socket->GetTransferFile().Close();
        __SendMsgParent(VFTMSG_UPLOAD_FAILED, 0, 0, nullptr, 1);
        break;
    case ft::kRepUploadAllowed:
        PacketFileUploadAllow();
        break;
    case ft::kRepDiskSpace:
        PacketFileServerUploadDriveInfo(payload, length);
        break;
    case ft::kRepCodecList:
        PacketReAviCodeList(payload, length);
        break;
    case ft::kRepAviNext11:
    case ft::kRepAviNext:
        __SendMsgParent(VFTMSG_AVI_NEXT, 0, 0, nullptr, 1);
        break;
    case ft::kRepAviStopped:
    case ft::kRepAviNoSpace:
        __SendMsgParent(VFTMSG_AVI_STOPPED, 0, 0, nullptr, 1);
        break;
    case ft::kRepAviIdle:
        __SendMsgParent(VFTMSG_AVI_FINISHED, 0, 0, nullptr, 1);
        break;
    default: // 7: the client waits for its watchdog
        break;
    }
}

// An accepted login stores the server's version, which later decides the upload block size; a
// refused one clears it, so no text from an earlier login remains.
void CVFTThreadTransClient::PacketClientAuthen(const BYTE* payload, int length, int accepted) {
    const auto reply = ft::DecodeLoginReply(ft::View(payload, static_cast<size_t>(length)));
    if (!reply)
        return;
    tagVFT_SERVER_INFO info{};
    {
        std::lock_guard guard(m_versionLock);
        if (accepted) {
            std::memcpy(m_serverVersion, reply->version, sizeof m_serverVersion);
            m_reserved = reply->reserved;
        } else {
            std::memset(m_serverVersion, 0, sizeof m_serverVersion);
            m_reserved = 0;
        }
        std::memcpy(info.version, m_serverVersion, sizeof info.version);
        info.reserved = static_cast<uint16_t>(m_reserved);
    }
    // The version lock has been released by now, so the owner can call GetServerVersion from
    // inside the notice without blocking on it.
    const uint32_t handle = m_socket->GetSocketHandle();
    if (accepted)
        __SendMsgParent(VFTMSG_LOGIN_ACCEPTED, handle, sizeof info, &info, 0);
    else
        __SendMsgParent(VFTMSG_LOGIN_REFUSED, handle, 0, nullptr, 0);
}

void CVFTThreadTransClient::PacketDriveList(const BYTE* payload, int length) {
    const auto drives = ft::DecodeDriveList(ft::View(payload, static_cast<size_t>(length)));
    if (!drives)
        return;
    // The extra first record carries the count. Three drives give four records, 80 bytes, with
    // zero = 3 in the first and 0 in the others; no drives give one record of 20 bytes.
    std::vector<tagVFT_DRIVE_ITEM> items(drives->size() + 1);
    items[0].zero = static_cast<int32_t>(drives->size());
    for (size_t i = 0; i < drives->size(); ++i) {
        items[i + 1].index = static_cast<int32_t>((*drives)[i].index);
        items[i + 1].type = static_cast<int32_t>((*drives)[i].type);
    }
    __SendMsgParent(VFTMSG_DRIVE_LIST_REPLY, 0, static_cast<int>(items.size() * sizeof(tagVFT_DRIVE_ITEM)),
                    items.data(), 0);
}

void CVFTThreadTransClient::PacketFileUploadAllow() {
    CVTransFile& file = m_socket->GetTransferFile();
    if (!file.Open(m_socket->GetUploadSource(), CVTransFile::modeRead | CVTransFile::shareDenyNone)) {
        file.Close();
        __SendMsgParent(VFTMSG_CLOSED, 0, 0, nullptr, 1);
        return;
    }
    // The block size depends on the version kept from the login reply. The packet is made to hold
    // the header and one full block, so m_nPacketBlock must not grow while this packet is in use.
    m_nPacketBlock = ft::BlockSizeFor(GetServerVersion());
    file.SetSendPacket(new BYTE[sizeof(ft::FT_DATA_BLOCK) + static_cast<size_t>(m_nPacketBlock)]);
    PacketFileUploadNextData();
}

void CVFTThreadTransClient::PacketFileUploadNextData() {
    CVTransFile& file = m_socket->GetTransferFile();
    BYTE* packet = file.GetSendPacket();
    if (!file.IsOpenFile() || !packet || m_nPacketBlock <= 0)
        return;
    const int block = m_nPacketBlock;
    ft::FT_DATA_BLOCK head{};
    head.header = {ft::kMarker, ft::kCmdData};
    // The position is taken before the read moves it, so it names the start of this block. A file
    // of 2500 bytes in blocks of 1000 goes out at offsets 0, 1000 and 2000, the last with length
    // 500, and the next call sends the end-of-file frame.
    head.offset = static_cast<uint32_t>(file.GetPosition());
    head.length = static_cast<uint16_t>(block);
    // The data is read in behind the space for the header, so both leave as one frame. The header
    // is copied in afterwards because its length is known after the read.
    const int count = file.GetSendBuffer(packet + sizeof head, block);
    long sent;
    if (count >= 1) {
        head.length = static_cast<uint16_t>(count);
        std::memcpy(packet, &head, sizeof head);
        sent = m_socket->SendData(packet, static_cast<int>(sizeof head) + count, 0);
    } else {
        const ft::FT_HEADER end{ft::kMarker, ft::kCmdEndOfFile};
        std::memcpy(packet, &end, sizeof end);
        // The file stays open after the end-of-file frame; the server's complete or failed reply
        // closes it.
        sent = m_socket->SendData(packet, static_cast<int>(sizeof end), 0);
    }
    if (sent != 0) {
        // The block did not go out: the upload has failed, and the connection is shut down.
        file.Close();
        __SendMsgParent(VFTMSG_UPLOAD_FAILED, 0, 0, nullptr, 1);
    }
}

// This reply also serves as the go-ahead for the next block. The status is reported first, so its
// position covers the blocks read so far and not the one about to go. Without an open upload the
// reply is dropped.
void CVFTThreadTransClient::PacketFileServerUploadDriveInfo(const BYTE* payload, int length) {
    const auto space = ft::DecodeDiskSpace(ft::View(payload, static_cast<size_t>(length)));
    CVTransFile& file = m_socket->GetTransferFile();
    if (!space || !file.IsOpenFile() || !file.GetSendPacket())
        return;
    m_socket->UpdateParentUploadStatus(file.GetLength(), file.GetPosition(), space->totalMb, space->freeMb);
    PacketFileUploadNextData();
}

void CVFTThreadTransClient::PacketFileUploadSuccess() {
    // The file is closed before the notice, so the owner can work with the source or start another
    // upload from inside it.
    m_socket->GetTransferFile().Close();
    __SendMsgParent(VFTMSG_UPLOAD_DONE, 0, 0, nullptr, 1);
}

void CVFTThreadTransClient::PacketReAviCodeList(const BYTE* payload, int length) {
    const auto list = ft::DecodeCodecList(ft::View(payload, static_cast<size_t>(length)));
    if (!list)
        return;
    __SendMsgParent(VFTMSG_CODEC_LIST_REPLY, m_socket->GetSocketHandle(), static_cast<int>(list->size()),
                    list->data(), 0);
}

void CVFTThreadTransClient::__SendMsgParent(int32_t id, uint32_t param2, int length, const void* data,
                                            int autoFree) {
    CVFTMsg msg;
    // CreateMsg copies the data, so callers may pass local variables even with autoFree 0, where
    // the owner keeps the block after this returns.
    msg.CreateMsg(id, reinterpret_cast<intptr_t>(m_socket), param2, length, data, autoFree);
    m_socket->NotifyParent(msg);
}
