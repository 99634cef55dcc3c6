// The service channel's frames as bytes on the wire, written out by hand from the frame layout (a
// 12-byte little-endian header of code, text length and binary length, then the text part and the
// binary part), and checked against both ends: the client's links and frame reader, and the fake
// site's connection. The fake site composes and reads frames with the client's own classes, so a
// fault shared by both ends would pass every other test; these bytes catch it.
#include "SessionTestSupport.h"

#include "source/center/session/ServiceChannel.h"
#include "source/center/session/ServiceFrameReader.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"
#include "testing/fakesite/SiteConnection.h"

#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace session_test;
using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;
using plat::net::kNetOk;
using plat::net::TcpListener;
using plat::net::TcpSocket;

constexpr uint32_t kWireWaitMs = 10000;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// One frame: what a sender hands over, and the bytes that must travel.
struct Golden {
    const char* name;
    int32_t code;
    std::string text;
    Bytes binary;
    Bytes wire;
};

const Bytes kSuid{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                  0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// The login request: three keys, each value between double quotes, pairs separated by one blank,
// the terminating NUL counted in the text length (45 characters + 1 = 0x2E). The version is the
// client's own version text.
const std::string kLoginText = "Version \"V5.01\" SiteCode \"0001\" Passwd \"1234\"\0"s;
const Bytes kLoginWire =
    Cat({{0xC8, 0x00, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, Of(kLoginText)});

// The login answer of a site at version "4.120 Patch6" (the blank escaped as backtick s): the keys
// with the NUL counted (103 + 1 = 0x68), then the 16-byte SUID as the binary part.
const std::string kLoginOkText = "OVERC \"0\" SETUP \"0\" TIMEZONE \"0\" NOMODEM \"0\" SiteModel \"1016\" "
                                 "IsOverlay \"1\" SiteVersion \"4.120`sPatch6\"\0"s;
const Bytes kLoginOkWire =
    Cat({{0xC9, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00}, Of(kLoginOkText), kSuid});

// The head of a live frame: code 103, no text, the stored frame as the binary part (20 bytes).
const Bytes kLiveFrame{0x4C, 0x56, 0x46, 0x32, 0x14, 0x00, 0x00, 0x00, 0x02, 0x00,
                       0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD};

// A box-index request (box 7, position 0x120, 2 records wanted) and its answer: a count of 1, then
// one 60-byte second-generation record (bytes 0x00 .. 0x3B here).
const Bytes kIndexRequest{0x07, 0x00, 0x00, 0x00, 0x20, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
Bytes IndexReply() {
    Bytes reply{0x01, 0x00, 0x00, 0x00};
    for (uint8_t b = 0; b < 60; ++b)
        reply.push_back(b);
    return reply;
}

// A setup-file request names the file with its NUL in the binary part; the file comes back whole
// as the binary part of 401.
const Bytes kFileName = Of("HWSetup.dat\0"s);
const Bytes kFileBlock = Of("[HWSetup]\r\nCameras=16\r\n\x00\xFF"s);

std::vector<Golden> Frames() {
    return {
        {"login request", 200, kLoginText, {}, kLoginWire},
        {"login answer", 201, kLoginOkText, kSuid, kLoginOkWire},
        {"live frame",
         103,
         {},
         kLiveFrame,
         Cat({{0x67, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00}, kLiveFrame})},
        {"box-index request",
         309,
         {},
         kIndexRequest,
         Cat({{0x35, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00}, kIndexRequest})},
        {"box-index answer",
         310,
         {},
         IndexReply(),
         Cat({{0x36, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00}, IndexReply()})},
        {"index failure, code only",
         304,
         {},
         {},
         {0x30, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"file request",
         400,
         {},
         kFileName,
         Cat({{0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00}, kFileName})},
        {"file block",
         401,
         {},
         kFileBlock,
         Cat({{0x91, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00}, kFileBlock})},
    };
}

Bytes BodyOf(const Golden& frame) {
    return Cat({Of(frame.text), frame.binary});
}

// Reads exactly n bytes, then checks that nothing more is waiting.
Bytes ReadWire(TcpSocket& socket, size_t n) {
    Bytes got(n);
    EXPECT_EQ(socket.ReceiveExact(got.data(), n, kWireWaitMs), kNetOk);
    uint8_t extra;
    EXPECT_EQ(socket.Receive(&extra, 1, 0), plat::net::kNetTimeout) << "bytes after the frame";
    return got;
}

// A listener on the loopback and the two ends of one connection to it.
struct Wire {
    TcpListener listener;
    TcpSocket far;

    uint16_t Listen() {
        EXPECT_EQ(listener.Listen("127.0.0.1", 0), kNetOk);
        return listener.Port();
    }
    void Accept() { ASSERT_EQ(listener.Accept(far, kWireWaitMs), kNetOk); }
};

// A client link connected to a listener that plays the site.
struct ClientLink : Wire {
    plat::Event data{false, false};
    plat::Event sendStop{true, false};
    plat::Event sendEnded{true, false};
    plat::Event recvEnded{true, false};
    CServiceChannel link;

    ClientLink() {
        const uint16_t port = Listen();
        EXPECT_EQ(link.Connect("127.0.0.1", port, &data, &sendStop, &sendEnded, &recvEnded), 0);
        Accept();
    }
    ~ClientLink() { link.Close(); }
};

// A fake-site connection on the accepted end, with a client socket on the other.
struct SiteLink : Wire {
    TcpSocket client;
    std::unique_ptr<fakesite::SiteConnection> site;
    std::mutex lock;
    std::vector<fakesite::ReceivedFrame> frames;
    plat::Event arrived{false, false};

    SiteLink() {
        const uint16_t port = Listen();
        EXPECT_EQ(client.Connect("127.0.0.1", port, kWireWaitMs), kNetOk);
        Accept();
        site = std::make_unique<fakesite::SiteConnection>(
            std::move(far), false,
            [this](fakesite::SiteConnection&, const fakesite::ReceivedFrame& frame) {
                {
                    std::lock_guard guard(lock);
                    frames.push_back(frame);
                }
                arrived.Set();
            },
            nullptr);
        site->Start();
    }
    ~SiteLink() { site->Close(); }
};

TEST(WireBytes, TheClientsLinkWritesEachFrameByteForByte) {
    for (const Golden& frame : Frames()) {
        SCOPED_TRACE(frame.name);
        ClientLink wire;
        ASSERT_EQ(wire.link.SendFrame(frame.code, frame.text.data(), int32_t(frame.text.size()),
                                      frame.binary.data(), int32_t(frame.binary.size())),
                  0);
        EXPECT_EQ(ReadWire(wire.far, frame.wire.size()), frame.wire);
    }
}

TEST(WireBytes, TheClientsLinkReadsEachFrame) {
    for (const Golden& frame : Frames()) {
        SCOPED_TRACE(frame.name);
        ClientLink wire;
        ASSERT_EQ(wire.far.SendAll(frame.wire.data(), frame.wire.size()), kNetOk);
        ASSERT_EQ(wire.data.Wait(kWireWaitMs), plat::kWaitObject0);
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        ASSERT_EQ(wire.link.TakeReceivedFrame(header, body), 0);
        EXPECT_EQ(header.nCode, frame.code);
        EXPECT_EQ(header.nTextLength, int32_t(frame.text.size()));
        EXPECT_EQ(header.nBinLength, int32_t(frame.binary.size()));
        EXPECT_EQ(body, BodyOf(frame));
    }
}

TEST(WireBytes, TheFrameReaderTakesTheFramesOneAfterAnother) {
    // All frames back to back, handed over in pieces of 5 bytes: the lengths alone delimit them.
    Bytes stream;
    for (const Golden& frame : Frames())
        stream = Cat({stream, frame.wire});
    size_t at = 0;
    CServiceFrameReader reader([&](void* buffer, int32_t size) {
        const size_t n = std::min({size_t(size), size_t(5), stream.size() - at});
        std::memcpy(buffer, stream.data() + at, n);
        at += n;
        return int(n);
    });
    for (const Golden& frame : Frames()) {
        SCOPED_TRACE(frame.name);
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        ASSERT_EQ(reader.ReadFrame(header, body, false), int(frame.wire.size()));
        EXPECT_EQ(header.nCode, frame.code);
        EXPECT_EQ(header.nTextLength, int32_t(frame.text.size()));
        EXPECT_EQ(header.nBinLength, int32_t(frame.binary.size()));
        EXPECT_EQ(body, BodyOf(frame));
    }
    EXPECT_EQ(at, stream.size());
}

TEST(WireBytes, TheFakeSiteWritesEachFrameByteForByte) {
    for (const Golden& frame : Frames()) {
        SCOPED_TRACE(frame.name);
        SiteLink wire;
        ASSERT_TRUE(wire.site->Send(frame.code, frame.text, frame.binary));
        EXPECT_EQ(ReadWire(wire.client, frame.wire.size()), frame.wire);
    }
}

TEST(WireBytes, TheFakeSiteReadsEachFrame) {
    for (const Golden& frame : Frames()) {
        SCOPED_TRACE(frame.name);
        SiteLink wire;
        ASSERT_EQ(wire.client.SendAll(frame.wire.data(), frame.wire.size()), kNetOk);
        ASSERT_EQ(wire.arrived.Wait(kWireWaitMs), plat::kWaitObject0);
        std::lock_guard guard(wire.lock);
        ASSERT_EQ(wire.frames.size(), 1u);
        EXPECT_EQ(wire.frames[0].code, frame.code);
        EXPECT_EQ(wire.frames[0].text, frame.text);
        EXPECT_EQ(wire.frames[0].binary, frame.binary);
    }
}

class WireLogin : public SiteFixture {};

// The fake site's own login handling: the request's bytes in, the answer's bytes out.
TEST_F(WireLogin, TheFakeSiteAnswersTheLoginBytesWithTheAnswerBytes) {
    fakesite::LoginScript login;
    login.password = "1234";
    site.SetLogin(login);
    TcpSocket control;
    ASSERT_EQ(control.Connect("127.0.0.1", site.ControlPort(), kWireWaitMs), kNetOk);
    ASSERT_EQ(control.SendAll(kLoginWire.data(), kLoginWire.size()), kNetOk);
    EXPECT_EQ(ReadWire(control, kLoginOkWire.size()), kLoginOkWire);
    EXPECT_EQ(site.LastSiteCode(), "0001");
    EXPECT_EQ(site.LastPassword(), "1234");
}

// The client's login: its request's bytes out, and what it makes of the answer's bytes.
TEST_F(WireLogin, TheClientSendsTheLoginBytesAndReadsTheAnswerBytes) {
    Wire control, video;
    WritePorts(std::to_string(control.Listen()), std::to_string(video.Listen()));
    CSiteSetupStore store;
    contexts.SetCurrentStore(&store);
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "Site A"), 0);
    control.Accept();
    video.Accept();
    auto login = std::async(std::launch::async, [&] { return session.Login("0001", "1234"); });
    EXPECT_EQ(ReadWire(control.far, kLoginWire.size()), kLoginWire);
    ASSERT_EQ(control.far.SendAll(kLoginOkWire.data(), kLoginOkWire.size()), kNetOk);
    ASSERT_TRUE(login.get());
    EXPECT_EQ(session.GetLoginReplyCode(), 201);
    EXPECT_EQ(session.GetSiteVersion(), "4.120 Patch6");
    GUID suid{};
    session.GetSiteSuid(suid);
    EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(&suid), reinterpret_cast<const uint8_t*>(&suid) + 16),
              kSuid);
    EXPECT_EQ(store.m_nSiteModel, 1016);
    session.CloseConnect();
}

} // namespace
