// The frames, payload records and version gates of the transfer protocol.
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FrameAssembler.h"
#include "libs/filetransfer/lanmere/FrameSender.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the expected frame by hand, independent of the sender and assembler being tested. The
// length comes first, low byte first, and counts its own four bytes: a payload of 12 bytes gives
// 16, written as 10 00 00 00 in hex.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload) {
    const uint32_t length = static_cast<uint32_t>(payload.size() + 4);
    std::vector<uint8_t> out = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Copies each payload's bytes into a vector, so that whole lists can be compared by content and
// not by pointer.
std::vector<std::vector<uint8_t>> Collect(std::vector<ft::Payload>& payloads) {
    std::vector<std::vector<uint8_t>> out;
    for (auto& p : payloads)
        out.emplace_back(p.data.get(), p.data.get() + p.length);
    return out;
}

// Zeroes the field and copies at most N bytes. A text of N or more characters fills it with no
// terminating zero, as "12345678" does in a char[8].
template <size_t N> void Fill(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

} // namespace

TEST(FrameAssembler, AnyCutOfTheStreamGivesTheSamePayloads) {
    const std::vector<std::vector<uint8_t>> expected = {ft::EncodeHeader(ft::kCmdDriveList),
                                                        ft::EncodeUploadRequest(4097, 1, "C:\\vdb\\a.dat"),
                                                        ft::EncodeDiskSpace(1000, 250)};
    std::vector<uint8_t> stream;
    for (const auto& p : expected) {
        const auto f = Frame(p);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Every single cut, and every pair of cuts, of the stream into reads.
    for (size_t a = 0; a <= stream.size(); ++a) {
        // When b equals a, the middle read is empty and the stream has a single cut; the first
        // read is empty at a = 0 and the last at b = stream.size(). Empty reads must succeed and
        // change nothing.
        for (size_t b = a; b <= stream.size(); ++b) {
            ft::FrameAssembler assembler(ft::kMaxCommandPayload);
            std::vector<ft::Payload> out;
            ASSERT_TRUE(assembler.Feed(stream.data(), a, out));
            ASSERT_TRUE(assembler.Feed(stream.data() + a, b - a, out));
            ASSERT_TRUE(assembler.Feed(stream.data() + b, stream.size() - b, out));
            ASSERT_EQ(Collect(out), expected) << "cuts at " << a << " and " << b;
            // The stream ends on a frame boundary, so no bytes may be left waiting.
            EXPECT_EQ(assembler.Pending(), 0u);
        }
    }
    // And byte by byte.
    ft::FrameAssembler assembler(ft::kMaxCommandPayload);
    std::vector<ft::Payload> out;
    for (uint8_t byte : stream)
        ASSERT_TRUE(assembler.Feed(&byte, 1, out));
    EXPECT_EQ(Collect(out), expected);
}

TEST(FrameAssembler, BadLengthsBreakTheStream) {
    // With a payload limit of 64 the length may run from 4, the field alone, to 68. So 3 is too
    // short for the field itself and 69 is one too many, while 0xFFFFFFFF would pass for -1 if it
    // were taken as signed.
    const struct {
        uint32_t length;
        bool broken;
    } cases[] = {{0, true}, {3, true}, {4, false}, {4 + 64, false}, {4 + 65, true}, {0xFFFFFFFFu, true}};
    for (const auto& c : cases) {
        ft::FrameAssembler assembler(64);
        std::vector<ft::Payload> out;
        const uint8_t bytes[4] = {static_cast<uint8_t>(c.length), static_cast<uint8_t>(c.length >> 8),
                                  static_cast<uint8_t>(c.length >> 16), static_cast<uint8_t>(c.length >> 24)};
        // Only the length field is fed. A bad length is refused as soon as its four bytes are
        // there, while 68 is accepted with its body still to come.
        EXPECT_EQ(assembler.Feed(bytes, sizeof bytes, out), !c.broken) << c.length;
        EXPECT_EQ(assembler.Broken(), c.broken) << c.length;
        EXPECT_TRUE(out.empty()) << c.length; // a frame of length 4 carries nothing
    }
    ft::FrameAssembler assembler(64);
    std::vector<ft::Payload> out;
    const uint8_t bad[4] = {2, 0, 0, 0};
    assembler.Feed(bad, 4, out);
    const auto good = Frame(ft::EncodeHeader(ft::kCmdEndOfFile));
    EXPECT_FALSE(assembler.Feed(good.data(), good.size(), out)); // broken stays broken
    // The refused bytes were not kept, so the good frame is fed again from its start and gives
    // exactly one payload.
    assembler.Reset();
    EXPECT_TRUE(assembler.Feed(good.data(), good.size(), out));
    EXPECT_EQ(out.size(), 1u);
}

TEST(FTMessages, VersionGates) {
    // The odd rows tell number from text. "abc" is no number, so it is not set, yet as text it
    // sorts after "1.003" and "1.008". " 7.1" is a number, but its leading space sorts before any
    // digit, so it gets neither AVI nor the large block.
    const struct {
        const char* version;
        bool set;
        bool avi;
        int block;
    } cases[] = {
        {"", false, false, 1024},     {"0.900", false, false, 1024}, {"1.002", true, false, 1024},
        {"1.002a", true, true, 1024}, {"1.003", true, true, 1024},   {"1.008", true, true, 4096},
        {"1.0081", true, true, 4096}, {"1.009", true, true, 4096},   {"2", true, true, 4096},
        {"abc", false, true, 4096},   {" 7.1", true, false, 1024},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ft::VersionIsSet(c.version), c.set) << c.version;
        EXPECT_EQ(ft::VersionAllowsAvi(c.version), c.avi) << c.version;
        EXPECT_EQ(ft::BlockSizeFor(c.version), c.block) << c.version;
    }
}

TEST(FTMessages, LoginCarriesTheConnectRecordFieldsAndAnEightCharacterPassword) {
    char id[16];
    char title[64];
    char password[8];
    Fill(id, "site-7");
    Fill(title, "Nightly");
    // Fills all eight bytes and leaves no terminating zero, so both encoder and decoder have to go
    // by the size of the field.
    Fill(password, "12345678");
    const auto payload = ft::EncodeLogin(id, title, password);
    ASSERT_EQ(payload.size(), 134u);
    // The version text starts right after the four header bytes and must end in a zero, on which
    // this string constructor relies.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload.data() + 4)), "1.003");
    const auto login = ft::DecodeLogin(payload);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->clientId, "site-7");
    EXPECT_EQ(login->title, "Nightly");
    EXPECT_EQ(login->password, "12345678");
    // One byte less than the 134 is refused as a whole; a login is not read in part.
    EXPECT_FALSE(ft::DecodeLogin(ft::View(payload.data(), 133)));
}

TEST(FTMessages, UploadRequestsAreCheckedAgainstTheirPayload) {
    const auto good = ft::EncodeUploadRequest(10, 2, "D:\\vdb\\x.dat");
    const auto request = ft::DecodeUploadRequest(good);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "D:\\vdb\\x.dat");
    EXPECT_EQ(request->mode, 2);
    EXPECT_EQ(request->size, 10u);

    // Bytes 10 and 11 hold the length of the path, low byte first. It is 12 for this path.
    auto shortPath = good;
    shortPath[10] = 200; // claims more path than the payload holds
    EXPECT_FALSE(ft::DecodeUploadRequest(shortPath));
    // The path's bytes are still present here; the length of 0 alone makes the request invalid.
    auto empty = good;
    empty[10] = 0;
    empty[11] = 0;
    EXPECT_FALSE(ft::DecodeUploadRequest(empty));
    // The count of 3 keeps the inner zero in the string. Such a path is refused: a C call would
    // read it as just "a".
    EXPECT_FALSE(ft::DecodeUploadRequest(ft::EncodeUploadRequest(1, 0, std::string("a\0b", 3))));
    auto huge = ft::EncodeUploadRequest(1, 0, std::string(600, 'a'));
    EXPECT_EQ(huge.size(), 16u + 512u); // the encoder keeps to the limit
    // 600 is 0x258, so the bytes are 0x58 and 0x02. The payload is then grown to match, which
    // leaves the limit of 512 as the reason for the refusal and not a missing part of the path.
    huge[10] = static_cast<uint8_t>(600 & 0xFF);
    huge[11] = static_cast<uint8_t>(600 >> 8);
    huge.resize(16 + 600, 'a');
    EXPECT_FALSE(ft::DecodeUploadRequest(huge));
}

TEST(FTMessages, DataBlocksHoldOneToFourThousandNinetySixBytes) {
    // Builds a block whose claimed length and real number of bytes can differ. The head overwrites
    // the first 12 bytes and the rest stay 0x5A.
    auto block = [](uint16_t claimed, size_t present) {
        std::vector<uint8_t> p(12 + present, 0x5A);
        const ft::FT_DATA_BLOCK head{{ft::kMarker, ft::kCmdData}, 0, claimed, 0};
        std::memcpy(p.data(), &head, sizeof head);
        return p;
    };
    EXPECT_TRUE(ft::DecodeDataBlock(block(1, 1)));
    EXPECT_TRUE(ft::DecodeDataBlock(block(4096, 4096)));
    // Claim and content agree in this case and the next, so it is the range itself that refuses
    // them.
    EXPECT_FALSE(ft::DecodeDataBlock(block(0, 0)));
    EXPECT_FALSE(ft::DecodeDataBlock(block(4097, 4097)));
    // A missing byte makes the block invalid, while surplus bytes are ignored: of the 10 present
    // below, only the 3 claimed are returned.
    EXPECT_FALSE(ft::DecodeDataBlock(block(100, 99)));
    EXPECT_EQ(ft::DecodeDataBlock(block(3, 10))->bytes.size(), 3u);
}

TEST(FTMessages, RepliesAreCheckedAgainstTheirCounts) {
    std::vector<ft::FT_DRIVE> drives(3);
    for (uint32_t i = 0; i < 3; ++i)
        drives[i] = {i + 2, 3, {}};
    auto list = ft::EncodeDriveList(drives);
    // Eight bytes of head and three drives of 16 bytes each.
    ASSERT_EQ(list.size(), 8u + 48u);
    EXPECT_EQ(ft::DecodeDriveList(list)->size(), 3u);
    // Read as 16 bits the count would now be 0x0103, or 259, and the list would no longer fit its
    // payload.
    list[5] = 1; // only the count's low byte is read
    EXPECT_EQ(ft::DecodeDriveList(list)->size(), 3u);
    // Four drives would need 8 + 64 = 72 bytes, and the payload has 56.
    list[4] = 4; // more drives than the payload holds
    EXPECT_FALSE(ft::DecodeDriveList(list));

    const auto codecs = ft::EncodeCodecList({"MPEG-4 part 2", "Microsoft MPEG-4 V2"});
    // Four bytes of message header, 24 of list header and two entries of 260 bytes.
    ASSERT_EQ(codecs.size(), 28u + 520u);
    const auto view = ft::DecodeCodecList(codecs);
    ASSERT_TRUE(view);
    // The view leaves out the message header and begins at the list header.
    EXPECT_EQ(view->size(), 24u + 520u);
    auto tooMany = codecs;
    // Byte 8 carries the count. 101 entries would take 28 + 26260 bytes, against the 548 present.
    tooMany[8] = 101;
    EXPECT_FALSE(ft::DecodeCodecList(tooMany));
    // The list header is 24 bytes: a list that gives it another size is not read.
    for (const uint32_t headerSize : {0u, 23u, 25u, 24u + 260u, 0xFFFFFFFFu}) {
        // Only bytes 4 to 7 change and the count stays 2. A header size of 284 would swallow the
        // first entry, and 0xFFFFFFFF could wrap around in a 32-bit sum.
        auto resized = codecs;
        std::memcpy(resized.data() + 4, &headerSize, sizeof headerSize);
        EXPECT_FALSE(ft::DecodeCodecList(resized)) << headerSize;
    }

    const auto reply = ft::DecodeLoginReply(ft::EncodeLoginReply(false, "1.008"));
    // A refused login still decodes. Whether there is a reply and whether it accepts the login are
    // two separate questions.
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->accepted);
    EXPECT_STREQ(reply->version, "1.008");
}

TEST(FTMessages, PayloadsWithoutTheMarkerOrOfUnknownCodesAreNotWellFormed) {
    EXPECT_TRUE(ft::IsWellFormedCommand(ft::EncodeHeader(ft::kCmdAviEnd)));
    // The marker is right, but the code belongs to a reply; commands and replies are checked
    // against separate sets of codes.
    EXPECT_FALSE(ft::IsWellFormedCommand(ft::EncodeHeader(ft::kRepAviIdle)));
    EXPECT_FALSE(ft::IsWellFormedReply(ft::EncodeHeader(9)));
    EXPECT_FALSE(ft::IsWellFormedCommand(ft::EncodeHeader(ft::kCmdLogin))); // too short
    auto unmarked = ft::EncodeHeader(ft::kCmdDriveList);
    // The first byte is part of the marker, so the code that follows no longer counts.
    unmarked[0] = 251;
    EXPECT_FALSE(ft::IsWellFormedCommand(unmarked));
    // Three bytes cannot hold the four-byte header, so there is no code to return.
    EXPECT_FALSE(ft::PayloadCode(ft::View(unmarked.data(), 3)));
}

TEST(FTMessages, PortComesFromTheSettingsWithItsDefaultWrittenBack) {
    testing_support::TempStation station;
    EXPECT_EQ(ft::ReadTransferPort(), 8090);
    EXPECT_EQ(plat::Settings::GetString(plat::Hive::LocalMachine, ft::kPortKey, ft::kPortValue), "8090");
    // A leading space and trailing letters do not spoil the number. Zero, text without a number
    // and 70000, which is above 65535, give the default; cut to 16 bits, 70000 would have become
    // 4464.
    const struct {
        const char* text;
        uint16_t port;
    } cases[] = {{"9001", 9001}, {" 9002", 9002}, {"9003x", 9003}, {"0", 8090}, {"x", 8090}, {"70000", 8090}};
    for (const auto& c : cases) {
        plat::Settings::SetString(plat::Hive::LocalMachine, ft::kPortKey, ft::kPortValue, c.text);
        EXPECT_EQ(ft::ReadTransferPort(), c.port) << c.text;
    }
}

TEST(FrameSender, SendsWholeFramesAndReportsAFailedSend) {
    plat::net::TcpSocket a;
    plat::net::TcpSocket b;
    // What the sender writes to one socket of the pair can be read from the other.
    ASSERT_TRUE(plat::net::MakeSocketPair(a, b));
    ft::FrameSender sender(a);
    const auto payload = ft::EncodeDiskSpace(7, 3);
    ASSERT_EQ(sender.Send(payload), plat::net::kNetOk);
    // Four length bytes and the 12 bytes of the payload.
    std::vector<uint8_t> got(16);
    ASSERT_EQ(b.ReceiveExact(got.data(), got.size(), 5000), plat::net::kNetOk);
    EXPECT_EQ(got, Frame(payload));
    b.Close();
    // The peer is gone: sooner or later a send fails, and it is never reported as sent.
    int result = plat::net::kNetOk;
    // The limit of 100 ends the loop even if every send is reported as good, and the check after
    // it then fails.
    for (int i = 0; i < 100 && result == plat::net::kNetOk; ++i)
        result = sender.Send(payload);
    EXPECT_NE(result, plat::net::kNetOk);
}
