// Fuzz target: a status-link byte stream, cut into packets as a connection's reader cuts it and
// taken apart as the client and the server take their packets apart. The first byte picks the
// size of the pieces the stream arrives in.
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/PacketReader.h"
#include "libs/statuslink/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Loads the cut packet into a CPacket and reads its text fields as a receiver would. A packet that
// CPacket refuses, or whose body is too short for its command, is dropped.
void TakeApart(const osprane::ReadPacket& read) {
    CPacket packet;
    if (packet.SetArgument(read.header, read.body.empty() ? nullptr : read.body.data()) != osprane::kOk)
        return;
    const uint32_t needed = osprane::RequiredBodyLength(static_cast<uint8_t>(packet.GetCommand()));
    const uint8_t* body = packet.GetBody();
    // The copies below take a whole record without looking at the length, so a short or absent
    // body has to stop here. Commands that need no body pass with a null one.
    if (needed > 0 && (!body || packet.GetPacketLength() < needed))
        return;
    switch (packet.GetCommand()) {
    case ANS_MEMO:
    case REQ_MEMO_WRITE: {
        MEMO memo;
        std::memcpy(&memo, body, sizeof memo);
        // The volatile result keeps the compiler from dropping the reads that this target is here
        // to exercise.
        volatile size_t size =
            osprane::ReadField(memo.szComment).size() + osprane::ReadField(memo.szSubject).size();
        (void)size;
        break;
    }
    case ANS_SYSLOG: {
        SYSTEM_LOG entry;
        std::memcpy(&entry, body, sizeof entry);
        volatile size_t size = osprane::ReadField(entry.szComment).size();
        (void)size;
        break;
    }
    default:
        break;
    }
    // Reached by commands without a case above too, so export also runs on kinds of packet that
    // are not taken apart.
    packet.ExportProtocol();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // Gives 1 to 17 bytes: a first byte of 0 gives 1, 16 gives 17, and 17 gives 1 again. Small
    // pieces split headers and bodies across calls of Feed.
    const size_t piece = data[0] % 17 + 1;
    const std::vector<uint8_t> stream(data + 1, data + size);

    osprane::PacketReader reader;
    size_t offset = 0;
    while (offset < stream.size() && !reader.IsBroken()) {
        const size_t end = std::min(stream.size(), offset + piece);
        size_t used = offset;
        while (used < end) {
            osprane::PacketReader::Result result;
            // Feed returns how many bytes it took. One piece can hold the end of a packet and the
            // start of the next, so the loop goes on until the piece is used up.
            used += reader.Feed(stream.data() + used, end - used, result);
            if (result == osprane::PacketReader::kBadLength)
                break;
            if (result == osprane::PacketReader::kPacket)
                TakeApart(reader.TakePacket());
        }
        // The break on a bad length leaves only the inner loop; this one ends the stream.
        if (reader.IsBroken())
            break;
        offset = end;
    }

    // The same bytes also go in as one block, so ImportProtocol meets input that the reader has
    // not cut or checked first. A one-byte input arrives here with length 0.
    CPacket whole;
    whole.ImportProtocol(stream.data(), static_cast<uint32_t>(stream.size()));
    return 0;
}
