/*
 * Checks the packet format of the status link from both ends: an eight-byte header (command, three
 * padding bytes, body length) followed by the body. CPacket is tested on complete images, built
 * with SetArgument, written by ExportProtocol and read back by ImportProtocol. PacketReader is
 * tested on a byte stream that may be cut anywhere, where repeated Feed calls must yield the same
 * packets. The last test pins the body sizes that the records need, which the memo and log cases
 * above also rely on.
 */
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/PacketReader.h"
#include "libs/statuslink/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace osprane;

namespace {

PACKET_HEADER Header(uint8_t command, uint32_t length) {
    PACKET_HEADER header{};
    header.byCommand = command;
    header.dwLength = length;
    return header;
}

// Builds the expected bytes by hand, independently of the code under test. The length goes out low
// byte first: a body of 268 bytes (0x10C) gives 0C 01 00 00. The padding value can be chosen to
// show that readers ignore it.
std::vector<uint8_t> Wire(uint8_t command, const std::vector<uint8_t>& body, uint8_t pad = 0) {
    std::vector<uint8_t> wire = {command, pad, pad, pad};
    const uint32_t length = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        wire.push_back(static_cast<uint8_t>(length >> (8 * i)));
    wire.insert(wire.end(), body.begin(), body.end());
    return wire;
}

} // namespace

TEST(Packet, ANewPacketHasNoCommandAndNoBody) {
    CPacket packet;
    EXPECT_EQ(packet.GetCommand(), 0xFF);
    EXPECT_EQ(packet.GetPacketLength(), 0u);
    EXPECT_EQ(packet.GetBody(), nullptr);
}

TEST(Packet, InitHeaderLeavesThePaddingAlone) {
    PACKET_HEADER header{0x10, {1, 2, 3}, 99};
    CPacket::InitHeader(&header);
    EXPECT_EQ(header.byCommand, 0xFF);
    EXPECT_EQ(header.dwLength, 0u);
    EXPECT_EQ(header.byPad[0], 1);
    EXPECT_EQ(header.byPad[2], 3);
}

TEST(Packet, ExportGivesHeaderAndBodyAndImportReadsThemBack) {
    const std::vector<uint8_t> body = {1, 2, 3, 4, 5};
    CPacket packet;
    ASSERT_EQ(packet.SetArgument(Header(REQ_SYSLOG_DELETE, 5), body.data()), kOk);
    // The image carries no length of its own; its size is the 8 header bytes plus the body length,
    // 13 here.
    const uint8_t* wire = packet.ExportProtocol();
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(wire, wire + 13), Wire(REQ_SYSLOG_DELETE, body));

    CPacket back;
    ASSERT_EQ(back.ImportProtocol(wire, 13), kOk);
    EXPECT_EQ(back.GetCommand(), REQ_SYSLOG_DELETE);
    ASSERT_EQ(back.GetPacketLength(), 5u);
    EXPECT_EQ(std::memcmp(back.GetBody(), body.data(), 5), 0);

    PACKET_HEADER header;
    std::unique_ptr<uint8_t[]> copy;
    ASSERT_EQ(back.GetArgument(header, copy), kOk);
    EXPECT_EQ(header.dwLength, 5u);
    EXPECT_EQ(std::memcmp(copy.get(), body.data(), 5), 0);
    // The caller gets a copy of its own, not a view into the packet.
    EXPECT_NE(copy.get(), back.GetBody());
}

TEST(Packet, ImportRefusesImagesShorterThanTheirHeaderSays) {
    const std::vector<uint8_t> wire = Wire(ANS_SYSLOG, std::vector<uint8_t>(10, 7));
    CPacket packet;
    // The whole image is 18 bytes, 8 of header and 10 of body. 7 cuts into the header, and 17
    // leaves the body one byte short.
    EXPECT_EQ(packet.ImportProtocol(wire.data(), 7), kBadData);
    EXPECT_EQ(packet.ImportProtocol(wire.data(), 17), kBadData);
    EXPECT_EQ(packet.ImportProtocol(nullptr, 18), kBadData);
    EXPECT_EQ(packet.GetCommand(), 0xFF) << "unchanged";
    EXPECT_EQ(packet.ImportProtocol(wire.data(), 18), kOk);
}

TEST(Packet, AMemoAnswerTakesExactlyOneMemoAndRefusesLess) {
    // The source holds 328 bytes, so the longest length claimed below stays inside it. The filler
    // 0xAB tells copied bytes from the zeros that follow the memo.
    std::vector<uint8_t> memo(sizeof(MEMO) + 8, 0xAB);
    CPacket packet;
    EXPECT_EQ(packet.SetArgument(Header(ANS_MEMO, 319), memo.data()), kBadData);
    EXPECT_EQ(packet.GetCommand(), 0xFF);
    ASSERT_EQ(packet.SetArgument(Header(ANS_MEMO, 328), memo.data()), kOk);
    EXPECT_EQ(packet.GetBody()[319], 0xAB);
    EXPECT_EQ(packet.GetBody()[320], 0) << "bytes beyond the memo are not taken";
    ASSERT_EQ(packet.SetArgument(Header(ANS_MEMO, 320), memo.data()), kOk);
    EXPECT_EQ(packet.GetPacketLength(), 320u);
}

TEST(Packet, ALengthWithoutDataLeavesNoBodyAndExportsZeros) {
    CPacket packet;
    // A null body with a nonzero length is accepted and the length is kept. GetArgument then
    // refuses, having nothing to copy, while the export fills the four promised bytes with zeros
    // so that the image still matches its header.
    ASSERT_EQ(packet.SetArgument(Header(REQ_MEMO_DELETE, 4), nullptr), kOk);
    EXPECT_EQ(packet.GetBody(), nullptr);
    PACKET_HEADER header;
    std::unique_ptr<uint8_t[]> copy;
    EXPECT_EQ(packet.GetArgument(header, copy), kBadData);
    const uint8_t* wire = packet.ExportProtocol();
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(wire + 8, wire + 12), std::vector<uint8_t>(4, 0));
    packet.Release();
    EXPECT_EQ(packet.GetCommand(), 0xFF);
}

TEST(PacketReader, APacketCutAtEveryByteComesOutWholeOnce) {
    std::vector<uint8_t> body(sizeof(SYSTEM_LOG));
    // Neighbouring bytes differ, so a byte lost or doubled at the cut changes the body.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> stream = Wire(ANS_SYSLOG, body, 0x5A);
    const std::vector<uint8_t> second = Wire(ANS_SYSLOG_END, {});
    stream.insert(stream.end(), second.begin(), second.end());

    // The cut runs over both packets, 8 + 268 + 8 = 284 bytes, including both ends, where one
    // piece is empty and the loop below skips it.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        PacketReader reader;
        std::vector<ReadPacket> packets;
        for (const auto& piece : {std::vector<uint8_t>(stream.begin(), stream.begin() + cut),
                                  std::vector<uint8_t>(stream.begin() + cut, stream.end())}) {
            size_t used = 0;
            while (used < piece.size()) {
                PacketReader::Result result;
                // Feed may stop at the end of a packet before the piece is used up. Its return
                // value says how far it got, and the finished packet is taken before the rest is
                // fed.
                used += reader.Feed(piece.data() + used, piece.size() - used, result);
                ASSERT_NE(result, PacketReader::kBadLength);
                if (result == PacketReader::kPacket)
                    packets.push_back(reader.TakePacket());
            }
        }
        ASSERT_EQ(packets.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(packets[0].header.byCommand, ANS_SYSLOG);
        EXPECT_EQ(packets[0].body, body) << "padding bytes change nothing";
        EXPECT_EQ(packets[1].header.byCommand, ANS_SYSLOG_END);
        EXPECT_TRUE(packets[1].body.empty());
        EXPECT_FALSE(reader.InPacket());
    }
}

TEST(PacketReader, AStreamThatStopsInsideAPacketGivesNoPacket) {
    const std::vector<uint8_t> stream = Wire(ANS_CAMERA_STATUS, std::vector<uint8_t>(64, 1));
    // Starts at 1, because a reader that has seen no byte is not inside a packet.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        PacketReader reader;
        PacketReader::Result result;
        EXPECT_EQ(reader.Feed(stream.data(), cut, result), cut);
        EXPECT_EQ(result, PacketReader::kNeedMore);
        EXPECT_TRUE(reader.InPacket());
    }
}

TEST(PacketReader, AnOverlongBodyBreaksTheStream) {
    struct Case {
        uint32_t length;
        bool accepted;
    };
    // The limit itself is accepted and one more is refused. The largest 32-bit value would wrap to
    // a small number if the header size were added to it in 32 bits.
    for (const Case c :
         {Case{kMaxBodyLength, true}, Case{kMaxBodyLength + 1, false}, Case{0xFFFFFFFFu, false}}) {
        PacketReader reader;
        std::vector<uint8_t> header = {ANS_MEMO, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<uint8_t>(c.length >> (8 * i)));
        PacketReader::Result result;
        // Only the header is fed, so an overlong body is refused on its announced length, before
        // any of it arrives.
        reader.Feed(header.data(), header.size(), result);
        EXPECT_EQ(result == PacketReader::kBadLength, !c.accepted) << c.length;
        EXPECT_EQ(reader.IsBroken(), !c.accepted);
    }
}

TEST(LinkProtocol, ReadersNeedTheBodiesTheirRecordsFill) {
    EXPECT_EQ(RequiredBodyLength(ANS_MEMO), 320u);
    EXPECT_EQ(RequiredBodyLength(REQ_MEMO_WRITE), 320u);
    EXPECT_EQ(RequiredBodyLength(ANS_SYSLOG), 268u);
    EXPECT_EQ(RequiredBodyLength(ANS_CAMERA_STATUS), 64u);
    EXPECT_EQ(RequiredBodyLength(ANS_RECORD_STATUS), 12u);
    EXPECT_EQ(RequiredBodyLength(REQ_SYSLOG), 8u);
    EXPECT_EQ(RequiredBodyLength(REQ_MEMO_DELETE), 4u);
    EXPECT_EQ(RequiredBodyLength(REQ_CAMERA_STATUS), 0u) << "its body is not read";
    EXPECT_EQ(RequiredBodyLength(REQ_HEARTBEAT), 0u);
}
