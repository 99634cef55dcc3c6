// Fuzz target: a byte stream from a peer of the transfer protocol, cut into reads at the places its
// first byte chooses, through the frame assembler and every reader of commands and replies.
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FrameAssembler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadPayload(ft::View payload) {
    if (ft::IsWellFormedCommand(payload)) {
        (void)ft::DecodeLogin(payload);
        (void)ft::DecodeUploadRequest(payload);
        (void)ft::DecodeDataBlock(payload);
        (void)ft::DecodeAviStart(payload);
        (void)ft::DecodeAviFrame(payload);
    }
    if (ft::IsWellFormedReply(payload)) {
        (void)ft::DecodeLoginReply(payload);
        (void)ft::DecodeDriveList(payload);
        (void)ft::DecodeDiskSpace(payload);
        (void)ft::DecodeCodecList(payload);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t step = data[0] % 32 + 1;
    ++data;
    --size;
    // Small limits on one side, the server's on the other, so both ends' checks are reached.
    ft::FrameAssembler server(ft::kMaxCommandPayload);
    ft::FrameAssembler client(256);
    std::vector<ft::Payload> payloads;
    for (size_t at = 0; at < size; at += step) {
        const size_t n = at + step <= size ? step : size - at;
        server.Feed(data + at, n, payloads);
        client.Feed(data + at, n, payloads);
    }
    for (const auto& p : payloads)
        ReadPayload(ft::View(p.data.get(), p.length));
    return 0;
}
