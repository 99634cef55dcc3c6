/*
 * Checks how CServiceFrameReader cuts a byte stream into 12-byte headers and bodies, whatever
 * sizes the source hands out. Frames are composed with CFrameSlot and read back through a callback
 * over memory, a socket pair, or a script that moves the manual clock. ReadFrame answers header
 * plus body length for a whole frame and -1 when the read ends, so the tests compare that total,
 * the header and the body. Progress is read through static calls of CReceiveProgress, not from the
 * reader object.
 */
#include "platform/base/Clock.h"
#include "platform/net/TcpSocket.h"
#include "source/center/session/FrameSlot.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceFrameReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <variant>

namespace {

// Empty parts are skipped because the slot answers a zero-length append with a non-zero code. The
// lengths given to BeginFrame must equal what is appended, text before binary. "QTX-1" without
// binary gives 12 + 5 = 17 bytes.
std::vector<uint8_t> Frame(int32_t code, const std::string& text, const std::vector<uint8_t>& binary) {
    CFrameSlot slot;
    slot.BeginFrame(code, int32_t(text.size()), int32_t(binary.size()));
    if (!text.empty())
        slot.AppendText(text.data(), int32_t(text.size()));
    if (!binary.empty())
        slot.AppendBinary(binary.data(), int32_t(binary.size()));
    std::vector<uint8_t> frame;
    slot.TakeOutgoing(frame);
    return frame;
}

// Builds a bare header without CFrameSlot, because BeginFrame refuses the bad lengths that some
// cases need on the wire.
std::vector<uint8_t> Header(int32_t code, int32_t text, int32_t binary) {
    const tagSVC_FRAME_HEADER header{code, text, binary};
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// A source over bytes in memory that hands out at most piece bytes per receive; empty reads once
// the bytes run out.
struct MemorySource {
    std::vector<uint8_t> bytes;
    // Offset of the next byte to hand out. It also tells a test how far the reader has drawn on
    // the source.
    size_t at = 0;
    size_t piece = 4096;
    // Counts every call, the empty ones too.
    int receives = 0;
    int operator()(void* buffer, int32_t size) {
        ++receives;
        // At the end of the bytes the last term is 0, so the call answers 0, an empty read and not
        // a failure. The offset never passes the end, so the subtraction cannot wrap.
        const size_t n = std::min({size_t(size), piece, bytes.size() - at});
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return int(n);
    }
};

// The source is held by reference. It must outlive the reader, and a test can reset its counters
// between reads.
CServiceFrameReader ReaderOver(MemorySource& source) {
    return CServiceFrameReader([&source](void* b, int32_t n) { return source(b, n); });
}

// The reader's source over one end of a socket pair, as a link reads its socket.
CServiceFrameReader ReaderOver(plat::net::TcpSocket& socket) {
    return CServiceFrameReader([&socket](void* buffer, int32_t size) {
        // A receive that times out is reported as a failed source, so a frame that never completes
        // fails the test instead of hanging it. Other results pass through unchanged.
        const int n = socket.Receive(buffer, size_t(size), 5000);
        return n == plat::net::kNetTimeout ? CServiceFrameReader::kSourceFailed : n;
    });
}

TEST(FrameReader, BodySplitAtEveryByteOverASocketPair) {
    const std::string text = "RESULT \"1\"";
    const std::vector<uint8_t> binary = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<uint8_t> frame = Frame(652, text, binary);
    // The frame has 12 + 10 + 7 = 29 bytes, so the cuts run from 1 to 28. Cuts below 12 split the
    // header, 12 falls between header and body, and the others split the body.
    for (size_t cut = 1; cut < frame.size(); ++cut) {
        plat::net::TcpSocket reader, writer;
        ASSERT_TRUE(plat::net::MakeSocketPair(reader, writer));
        ASSERT_EQ(writer.SendAll(frame.data(), cut), plat::net::kNetOk);
        // The remainder goes out from a second thread, so it can arrive while ReadFrame is already
        // waiting for it.
        std::thread rest([&] { writer.SendAll(frame.data() + cut, frame.size() - cut); });
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        auto frameReader = ReaderOver(reader);
        const int total = frameReader.ReadFrame(header, body, false);
        // Join before any ASSERT: a failed one returns from the test, and destroying a joinable
        // thread ends the process.
        rest.join();
        ASSERT_EQ(total, int(frame.size())) << "cut at " << cut;
        EXPECT_EQ(header.nCode, 652);
        EXPECT_EQ(header.nTextLength, int32_t(text.size()));
        EXPECT_EQ(header.nBinLength, int32_t(binary.size()));
        // The body is the text followed directly by the binary, so it equals the frame without its
        // first 12 bytes.
        EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 12, frame.end()), body);
    }
}

TEST(FrameReader, ReadsFramesOneAfterAnotherInSmallPieces) {
    MemorySource source;
    for (const auto& f :
         {Frame(832, "", {}), Frame(434, "QTX-1", {}), Frame(831, "", std::vector<uint8_t>(84, 5))})
        source.bytes.insert(source.bytes.end(), f.begin(), f.end());
    // One byte per receive makes the reader assemble each header and body from many reads.
    source.piece = 1;
    auto reader = ReaderOver(source);
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    EXPECT_EQ(reader.ReadFrame(header, body, true), 12);
    EXPECT_EQ(header.nCode, 832);
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(reader.ReadFrame(header, body, true), 17);
    EXPECT_EQ(std::string(body.begin(), body.end()), "QTX-1");
    EXPECT_EQ(reader.ReadFrame(header, body, true), 96);
    EXPECT_EQ(body, std::vector<uint8_t>(84, 5));
    EXPECT_TRUE(CReceiveProgress::IsFrameComplete());
    // The two counts do not cover the same bytes: expected is the body alone (84), read includes
    // the header (12 + 84 = 96).
    int32_t expected = 0, read = 0;
    CReceiveProgress::GetProgress(expected, read);
    EXPECT_EQ(expected, 84);
    EXPECT_EQ(read, 96);
    // Past the end every receive is empty: the tenth ends the read.
    source.receives = 0;
    EXPECT_EQ(reader.ReadFrame(header, body, true), -1);
    EXPECT_EQ(source.receives, CServiceFrameReader::kMaxEmptyReads);
}

TEST(FrameReader, OneReceiveTakesEveryWholeFrameTheSourceHolds) {
    MemorySource source;
    source.piece = size_t(CServiceFrameReader::kReadBufferSize);
    std::vector<std::vector<uint8_t>> bodies;
    for (int i = 0; i < 20; ++i) {
        bodies.push_back(std::vector<uint8_t>(size_t(3000 + 97 * i), uint8_t(i)));
        const auto f = Frame(103, "", bodies.back());
        source.bytes.insert(source.bytes.end(), f.begin(), f.end());
    }
    // The bodies add up to 78,430 bytes and the 20 headers to 240. A single receive can only be
    // demanded if all 78,670 bytes fit the buffer at once.
    ASSERT_LT(source.bytes.size(), size_t(CServiceFrameReader::kReadBufferSize));
    auto reader = ReaderOver(source);
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    for (const auto& expected : bodies) {
        ASSERT_EQ(reader.ReadFrame(header, body, false), int(12 + expected.size()));
        EXPECT_EQ(header.nCode, 103);
        EXPECT_EQ(body, expected);
    }
    // The frames after the first must come out of the reader's own buffer, and the last one must
    // leave nothing behind in it.
    EXPECT_EQ(source.receives, 1);
    EXPECT_EQ(reader.GetBufferedBytes(), 0u);
}

TEST(FrameReader, FramesLongerThanTheBufferAndAroundItsEdgesComeWhole) {
    // Frames of every size about the buffer's, in pieces that do not line up with them.
    const size_t buffer = size_t(CServiceFrameReader::kReadBufferSize);
    // With its header, a body of buffer - 12 fills the buffer exactly and one of buffer - 11
    // passes it by a byte. The short frames at the end show that the reader is back in step after
    // the long one.
    const size_t sizes[] = {1, buffer - 12, buffer - 11, buffer, buffer + 1, 3 * buffer + 5, 100, 0, 7};
    for (const size_t piece : {size_t(4096), size_t(65537), buffer, 4 * buffer}) {
        MemorySource source;
        source.piece = piece;
        std::vector<std::vector<uint8_t>> bodies;
        for (size_t i = 0; i < std::size(sizes); ++i) {
            std::vector<uint8_t> b(sizes[i]);
            // The pattern depends on the position and on the frame, so bytes that are shifted or
            // taken from another frame show up. In frame 1, byte 2 is 2 * 7 + 1 = 15.
            for (size_t k = 0; k < b.size(); ++k)
                b[k] = uint8_t(k * 7 + i);
            const auto f = Frame(1000 + int(i), "", b);
            source.bytes.insert(source.bytes.end(), f.begin(), f.end());
            bodies.push_back(std::move(b));
        }
        auto reader = ReaderOver(source);
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        for (size_t i = 0; i < bodies.size(); ++i) {
            ASSERT_EQ(reader.ReadFrame(header, body, true), int(12 + bodies[i].size())) << piece << " " << i;
            EXPECT_EQ(header.nCode, 1000 + int(i));
            EXPECT_TRUE(body == bodies[i]) << "piece " << piece << ", frame " << i;
        }
        int32_t expected = 0, read = 0;
        CReceiveProgress::GetProgress(expected, read);
        // The count starts again with each frame, so only the last one is in it: a header and 7
        // bytes.
        EXPECT_EQ(read, 12 + 7);
        EXPECT_EQ(reader.ReadFrame(header, body, false), -1);
    }
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

TEST(FrameReader, EndsTheLinkOnLengthsItCannotTrust) {
    std::vector<uint8_t> cut = Frame(401, "", std::vector<uint8_t>(100, 1));
    // The header still promises 100 bytes, but only 40 follow it.
    cut.resize(12 + 40);
    // Some lengths are wrong only together. The limit plus 1 is too long although each part alone
    // is not, and two INT32_MIN wrap to 0 in 32 bits, so a check of the sum alone would let them
    // pass.
    const BadCase cases[] = {
        {"negative text length", Header(401, -1, 0)},
        {"negative binary length", Header(401, 0, -100)},
        {"both above the limit together", Header(401, kMaxSvcFrameBody, 1)},
        {"binary above the limit", Header(401, 0, kMaxSvcFrameBody + 1)},
        {"largest negative", Header(401, INT32_MIN, INT32_MIN)},
        {"body cut short", cut},
        {"header cut short", std::vector<uint8_t>(7, 0)},
    };
    for (const auto& c : cases) {
        MemorySource source;
        source.bytes = c.bytes;
        // The source hands out a header at a time, so that a read past a refused header shows.
        source.piece = 12;
        // A good frame follows, which the reader must not take for its own.
        const auto next = Frame(832, "", {});
        source.bytes.insert(source.bytes.end(), next.begin(), next.end());
        // These two streams must end at the cut. Otherwise the appended frame would supply the
        // missing bytes, as 7 + 12 bytes are enough for a whole header.
        if (std::string(c.name) == "body cut short" || std::string(c.name) == "header cut short")
            source.bytes.resize(c.bytes.size());
        auto reader = ReaderOver(source);
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        EXPECT_EQ(reader.ReadFrame(header, body, false), -1) << c.name;
        EXPECT_TRUE(body.empty()) << c.name;
        // Nothing past the header was asked for when the header itself was refused.
        if (c.bytes.size() == 12) {
            // The cut cases hold 52 and 7 bytes, so a size of 12 picks out just the refused
            // headers.
            EXPECT_EQ(source.at, 12u) << c.name;
        }
    }
}

TEST(FrameReader, APromisedBodyIsNotAllocatedBeforeItArrives) {
    // A header that promises the largest body and then closes: the read ends without the
    // reader having asked for room for all of it.
    MemorySource source;
    source.bytes = Header(401, 0, kMaxSvcFrameBody);
    // Ten body bytes arrive, and after them the source gives only empty reads.
    source.bytes.resize(12 + 10, 0);
    auto reader = ReaderOver(source);
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    EXPECT_EQ(reader.ReadFrame(header, body, false), -1);
    // Capacity is checked because size would not show room that was reserved and never filled.
    EXPECT_LT(body.capacity(), size_t(1024 * 1024));
}

TEST(FrameReader, ReceiveExactRefusesNothingAndCountsEmptyReads) {
    MemorySource source;
    source.bytes = {1, 2, 3};
    auto reader = ReaderOver(source);
    uint8_t buffer[4];
    // A request for 0 bytes is answered with -1 and uses up none of the source, as the next call
    // still gets all three bytes.
    EXPECT_EQ(reader.ReceiveExact(buffer, 0), -1);
    EXPECT_EQ(reader.ReceiveExact(buffer, 3), 3);
    EXPECT_EQ(reader.GetEmptyReads(), 0);
    EXPECT_EQ(reader.ReceiveExact(buffer, 1), -1);
    EXPECT_EQ(reader.GetEmptyReads(), CServiceFrameReader::kMaxEmptyReads);
}

// A source that plays a script: bytes to hand out, and quiet spells during which nothing arrives
// (the manual clock moves on by the spell and the source answers "nothing yet"). Past the end of
// the script it fails, so a read that ends there is told from one that gave up on a stall.
struct ScriptedSource {
    using Step = std::variant<std::vector<uint8_t>, uint32_t>; // bytes, or milliseconds of quiet
    // Played in order and used up in place, so a script serves one run only.
    std::vector<Step> steps;
    size_t next = 0;
    bool exhausted = false;
    // One call gives either one quiet spell or bytes from one step, never from two. A step whose
    // bytes are used up stays in the list until the following call skips it.
    int operator()(void* buffer, int32_t size) {
        while (next < steps.size()) {
            Step& step = steps[next];
            if (auto* quiet = std::get_if<uint32_t>(&step)) {
                // The clock moves inside the receive, so the whole spell has already passed when
                // the reader gets its answer.
                plat::manual_clock::Advance(*quiet);
                ++next;
                return CServiceFrameReader::kSourceWait;
            }
            auto& bytes = std::get<std::vector<uint8_t>>(step);
            if (bytes.empty()) {
                ++next;
                continue;
            }
            const size_t n = std::min(size_t(size), bytes.size());
            std::memcpy(buffer, bytes.data(), n);
            // What did not fit stays for the next call: a request for 12 from a 96-byte step
            // leaves 84.
            bytes.erase(bytes.begin(), bytes.begin() + long(n));
            return int(n);
        }
        exhausted = true;
        return CServiceFrameReader::kSourceFailed;
    }
};

struct StallCase {
    const char* name;
    // Passed to SetStallLimit; 0 means no bound.
    uint32_t limit;
    std::vector<ScriptedSource::Step> steps;
    int framesRead; // whole frames read before the reader gives up on a stall (-1: it never does)
};

// The range is half open, so parts (0, 5) and (5, size) make up the whole without overlap.
std::vector<uint8_t> Part(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return std::vector<uint8_t>(bytes.begin() + long(from), bytes.begin() + long(to));
}

TEST(FrameReader, AFrameThatStallsLongerThanTheBoundEndsTheRead) {
    // This frame has 96 bytes and the next 13, so a part of b up to 12 is exactly its header and
    // the stall falls before its body.
    const std::vector<uint8_t> a = Frame(831, {}, std::vector<uint8_t>(84, 7));
    const std::vector<uint8_t> b = Frame(1911, {}, {3});
    constexpr uint32_t kLimit = 30000;
    // A spell of exactly 30000 is still allowed and 30001 is not. Two spells of 15000 and 15001
    // reach 30001 and end the read, while two of 20000 with a byte between them do not, since the
    // byte starts the count again.
    const StallCase cases[] = {
        {"quiet between frames is idle", kLimit, {uint32_t(90000), a, uint32_t(10 * kLimit), b}, -1},
        {"quiet inside the header up to the bound",
         kLimit,
         {Part(a, 0, 5), kLimit, Part(a, 5, a.size()), b},
         -1},
        {"quiet inside the header past the bound",
         kLimit,
         {Part(a, 0, 5), kLimit + 1, Part(a, 5, a.size())},
         0},
        {"quiet spells add up until a byte comes",
         kLimit,
         {Part(a, 0, 20), uint32_t(15000), uint32_t(15001), Part(a, 20, a.size())},
         0},
        {"slow bytes keep the frame alive",
         kLimit,
         {Part(a, 0, 20), uint32_t(20000), Part(a, 20, 21), uint32_t(20000), Part(a, 21, a.size()), b},
         -1},
        {"the second frame stalls", kLimit, {a, Part(b, 0, 12), kLimit + 1, Part(b, 12, b.size())}, 1},
        {"without a bound nothing stalls",
         0,
         {Part(a, 0, 20), uint32_t(1000000), Part(a, 20, a.size()), b},
         -1},
    };
    for (const auto& c : cases) {
        // Started anew for each case and before the reader is made, so no time carries over from
        // the case before.
        plat::manual_clock::Enable(5000, std::chrono::system_clock::time_point{});
        ScriptedSource source;
        source.steps = c.steps;
        CServiceFrameReader reader([&source](void* b, int32_t n) { return source(b, n); });
        reader.SetStallLimit(c.limit);
        int frames = 0;
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        // The loop ends the same way for a stall and for the end of the script; the exhausted flag
        // tells them apart afterwards.
        while (reader.ReadFrame(header, body, false) > 0)
            ++frames;
        plat::manual_clock::Disable();
        if (c.framesRead < 0) {
            // Every frame came whole; the read ended only at the end of the script.
            EXPECT_TRUE(source.exhausted) << c.name;
            EXPECT_EQ(frames, 2) << c.name;
        } else {
            EXPECT_FALSE(source.exhausted) << c.name;
            EXPECT_EQ(frames, c.framesRead) << c.name;
        }
    }
}

} // namespace
