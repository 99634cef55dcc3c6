// A backup server's byte stream, cut into reads at the places its first byte chooses, into a
// connection of the transfer client as its reader takes it in, each reply then handled by the
// connection's worker: login answers, drive and compressor lists, an upload of a local file
// (allowed, disk space after each block, done or failed) and the AVI answers. Whatever the server
// sends, every notice the owner gets is one the library gives, its data exactly what its code
// says (a drive list holds its count and that many drives, a compressor list its header and that
// many entries), and the blocks the client sends are whole blocks of the file it uploads.
#include "libs/filetransfer/ferrow/VFTClientSocket.h"
#include "libs/filetransfer/ferrow/VFTThreadTransClient.h"
#include "libs/filetransfer/ferrow/VFileTransClientMain.h"
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FrameAssembler.h"
#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;

constexpr uint32_t kWaitMs = 5000;
constexpr size_t kSourceSize = 5000; // more than one block of any server version

// The owner: checks every notice as it comes and frees the data it is given.
class Owner : public CVFileTransClientMain {
public:
    ~Owner() override { RemoveAllClientSocket(); }

    void OnReceiveMsg(CVFTMsg& msg) override {
        Require(msg.m_nID >= VFTMSG_CLOSED && msg.m_nID <= VFTMSG_AVI_FINISHED);
        Require(msg.m_nLength >= 0 && (msg.m_nLength == 0 || msg.m_pData));
        const auto length = static_cast<size_t>(msg.m_nLength);
        switch (msg.m_nID) {
        case VFTMSG_LOGIN_ACCEPTED:
            Require(length == sizeof(tagVFT_SERVER_INFO));
            break;
        case VFTMSG_DRIVE_LIST_REPLY: {
            Require(length >= sizeof(tagVFT_DRIVE_ITEM));
            tagVFT_DRIVE_ITEM first{};
            std::memcpy(&first, msg.m_pData, sizeof first);
            Require(first.zero >= 0 && first.zero <= 255);
            Require(length == (static_cast<size_t>(first.zero) + 1) * sizeof(tagVFT_DRIVE_ITEM));
            break;
        }
        case VFTMSG_CODEC_LIST_REPLY: {
            Require(length >= 24);
            uint32_t header = 0;
            uint32_t count = 0;
            std::memcpy(&header, msg.m_pData, sizeof header);
            std::memcpy(&count, msg.m_pData + 4, sizeof count);
            Require(header == 24 && count <= 100 && length == 24 + 260 * static_cast<size_t>(count));
            break;
        }
        default:
            Require(length == 0);
            break;
        }
        // The data of a notice without automatic freeing belongs to the owner.
        if (msg.m_bAutoFree != 1)
            msg.Clear();
    }
};

// A connection whose worker is the fuzzing thread: connected to the fuzzing's own listener, which
// takes what the client sends, and given the server's replies straight into its reader's hands.
class Connection : public CVFTClientSocket {
public:
    using CVFTClientSocket::OnReceive;
    plat::Event connected{true, false};

protected:
    void OnConnect(int errorCode) override {
        if (errorCode == 0)
            connected.Set();
    }
};

struct Fixture {
    Owner owner;
    plat::net::TcpListener listener;
    fs::path source;
    std::string sourceBytes;

    Fixture() {
        Require(listener.Listen("127.0.0.1", 0, 1) == plat::net::kNetOk);
        source = fuzz_support::FuzzFolder() / "upload.dat";
        for (size_t i = 0; i < kSourceSize; ++i)
            sourceBytes.push_back(static_cast<char>('a' + i % 26));
        std::ofstream(source, std::ios::binary) << sourceBytes;
    }
};

// The client's frames the server end has received: each data block is a whole part of the file.
void CheckSent(plat::net::TcpSocket& server, ft::FrameAssembler& assembler, const std::string& file) {
    uint8_t buffer[16 * 1024];
    for (;;) {
        const int n = server.Receive(buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        std::vector<ft::Payload> commands;
        assembler.Feed(buffer, static_cast<size_t>(n), commands);
        Require(!assembler.Broken());
        for (const auto& command : commands) {
            const ft::View view(command.data.get(), command.length);
            Require(ft::IsWellFormedCommand(view));
            if (const auto block = ft::DecodeDataBlock(view)) {
                Require(block->offset + block->bytes.size() <= file.size());
                Require(std::memcmp(block->bytes.data(), file.data() + block->offset, block->bytes.size()) ==
                        0);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* fixture = new Fixture; // lives as long as the fuzzing does
    if (size == 0)
        return 0;
    const size_t step = data[0] % 64 + 1;
    ++data;
    --size;

    auto connection = std::make_shared<Connection>();
    connection->SetParent(&fixture->owner);
    connection->SetUploadSource(fixture->source.string());
    Require(connection->StartConnect("127.0.0.1", fixture->listener.Port()));
    plat::net::TcpSocket server;
    Require(fixture->listener.Accept(server, kWaitMs) == plat::net::kNetOk);
    Require(connection->connected.Wait(kWaitMs) == plat::kWaitObject0);
    {
        CVFTThreadTransClient worker(connection.get(), nullptr);
        ft::FrameAssembler sent(ft::kMaxCommandPayload);
        CVTransBuffer& replies = connection->GetReceiveBuffer();
        for (size_t at = 0; at < size; at += step) {
            connection->OnReceive(data + at, std::min(step, size - at));
            while (replies.GetItemCount() > 0) {
                BYTE* payload = nullptr;
                int length = 0;
                replies.RemoveFirst(&payload, &length);
                if (!payload)
                    break;
                std::unique_ptr<BYTE[]> owned(payload);
                worker.HandlePayload(payload, length);
            }
            CheckSent(server, sent, fixture->sourceBytes);
        }
        connection->GetTransferFile().Close();
    }
    connection->DetachParent(true);
    connection->Close();
    server.Close();
    Require(connection->WaitForThreads(kWaitMs));
    return 0;
}
