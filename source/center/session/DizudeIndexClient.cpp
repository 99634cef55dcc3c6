/*
 * Turns index lookups into blocks of 32-bit words, sends them on the session's link and blocks the
 * asking thread until the answer is in. Exchange arms the shared reply state, sends and waits;
 * StoreReply and SignalFailure fill that state from the receiving side and wake it. The state
 * under m_lock describes one awaited request, plus a count of answers still owed to requests that
 * gave up. The Read functions then check the reply's size or contents before copying anything out,
 * so a short reply gives kFailed.
 */
#include "source/center/session/DizudeIndexClient.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/Clock.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/session/ReplyBlock.h"
#include "source/center/session/ServiceChannel.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionWaits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

// A value of a request block: every value goes as 32 bits.
int32_t Word32(long value) {
    // Keeps the low 32 bits, so GMT seconds of 2^31 and above, passed through long, still go out
    // with their bit pattern unchanged.
    return static_cast<int32_t>(value);
}

long IntAt(const std::vector<uint8_t>& reply, size_t at) {
    // Goes through int32_t so that FF FF FF FF reads as -1 even where long has 64 bits. There is
    // no bounds check here: callers test the reply's size first.
    return static_cast<int32_t>(plat::ReadLe32(reply.data() + at));
}

void SetOut(long* out, long value) {
    if (out)
        *out = value;
}

// A turn of the user-interface thread's loop while a request waits there.
constexpr uint32_t kPumpSliceMs = 10;

// Waits for one of the events within ms of the tick count; on the user-interface thread the
// event loop keeps turning meanwhile, so the windows stay responsive.
uint32_t WaitAnswer(std::span<plat::Event* const> events, uint32_t ms) {
    // Other threads have no windows to serve and can block for the whole time.
    if (!plat::ui_wait::IsUiThread())
        return plat::WaitForAny(events, ms);
    plat::ui_wait::PumpingScope pumping;
    const uint32_t start = plat::GetTickCount();
    for (;;) {
        // Polls before looking at the clock, so an event that is already set wins even when the
        // time is up.
        const uint32_t r = plat::WaitForAny(events, 0);
        if (r != plat::kWaitTimeout)
            return r;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (plat::GetTickCount() - start >= ms)
            return plat::kWaitTimeout;
        plat::PumpMessages(kPumpSliceMs);
    }
}

} // namespace

CDizudeIndexClient::CDizudeIndexClient(CServiceManager* session) : m_pSession(session) {}

CDizudeIndexClient::~CDizudeIndexClient() = default;

// A null link makes later requests fail before they touch the reply state; a null closed event
// leaves the wait with three events instead of four.
void CDizudeIndexClient::SetLink(CServiceChannel* link, plat::Event* closed) {
    {
        // A new connection owes nothing of the last one.
        std::lock_guard lock(m_lock);
        m_nOwed = 0;
        m_nAwaited = 0;
    }
    m_pLink.store(link);
    m_pClosed.store(closed);
}

// Caps both directions: MakeRequestBlock refuses a larger request, and StoreReply passes the limit
// on when it stores a body.
void CDizudeIndexClient::SetBlockLimit(size_t bytes) {
    m_blockLimit.store(bytes);
}

void CDizudeIndexClient::StoreReply(int32_t code, const uint8_t* body, int32_t length) {
    {
        std::lock_guard lock(m_lock);
        // Matching is by order, not by code. If request A timed out and B is now waiting, m_nOwed
        // is 1: the next answer is A's and is dropped, the one after it is B's.
        if (m_nOwed > 0) {
            // The answer of a request that gave up: the site answers in order, so it comes first.
            --m_nOwed;
            return;
        }
        // Drops an answer nobody waits for, one with another code, and a second answer to the same
        // request, which would otherwise overwrite a reply that the waiting thread is about to
        // take.
        if (m_nAwaited == 0 || code != m_nAwaited || m_bAnswered)
            return;
        m_bAnswered = true;
        m_bReplyStored = StoreReplyBlock(m_reply, body, length, m_blockLimit.load());
        if (!m_bReplyStored) {
            // The request is answered as refused rather than left waiting for a reply it lost.
            m_failureEvent.Set();
            return;
        }
    }
    // Set after the lock is released, so the woken thread does not run straight into a held
    // m_lock.
    m_replyEvent.Set();
}

int CDizudeIndexClient::GetOwedAnswers() const {
    std::lock_guard lock(m_lock);
    return m_nOwed;
}

// Lays the values out as consecutive little-endian words, so three values make 12 bytes. Expects
// an empty block: the room reserved covers these values alone, and the insertions rely on it not
// to allocate inside a noexcept function.
bool CDizudeIndexClient::MakeRequestBlock(std::vector<uint8_t>& block,
                                          std::initializer_list<int32_t> values) const noexcept {
    const size_t size = values.size() * 4;
    if (size > m_blockLimit.load())
        return false;
    try {
        block.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t value : values) {
        const auto bytes = plat::Le32Bytes(static_cast<uint32_t>(value));
        block.insert(block.end(), bytes.begin(), bytes.end()); // within the reserved room
    }
    return true;
}

// A refusal carries no request code, so order alone tells whose it is: it first pays off an owed
// answer and reaches the current request only when none is owed.
void CDizudeIndexClient::SignalFailure() {
    {
        std::lock_guard lock(m_lock);
        if (m_nOwed > 0) {
            --m_nOwed;
            return;
        }
        if (m_nAwaited == 0 || m_bAnswered)
            return;
        m_bAnswered = true;
    }
    m_failureEvent.Set();
}

// While the event is set, Exchange refuses to start a request as well as ending one that waits, so
// a stop must be lifted with 0 before asking again.
void CDizudeIndexClient::SetRequestStop(int stop) {
    if (stop)
        m_stopEvent.Set();
    else
        m_stopEvent.Reset();
}

// Runs one request from arming to verdict. False covers a missing link, a stop, a failed send, a
// refusal, a timeout and a closed session alike; reply is changed only on success. m_lock is not
// held during the send or the wait, since StoreReply and SignalFailure need it to deliver the
// answer.
bool CDizudeIndexClient::Exchange(int32_t code, const std::vector<uint8_t>& body,
                                  std::vector<uint8_t>& reply) {
    CServiceChannel* link = m_pLink.load();
    if (!link || m_stopEvent.IsSet())
        return false;
    {
        std::lock_guard lock(m_lock);
        // Armed before the frame is sent, because the answer may arrive before SendFrame returns.
        // Request 308, for example, waits for code 309 from here on; arming later would drop a
        // fast reply as unawaited.
        m_reply.clear();
        m_bReplyStored = false;
        m_bAnswered = false;
        m_nAwaited = code + 1; // every index request is answered by the code after its own
        m_replyEvent.Reset();
        m_failureEvent.Reset();
    }
    if (link->SendFrame(code, nullptr, 0, body.data(), static_cast<int32_t>(body.size())) != 0) {
        std::lock_guard lock(m_lock);
        m_nAwaited = 0; // never sent: nothing is owed
        return false;
    }
    // The reply is preferred when both came; the wait also ends on a stop, at its bound, and when
    // the session closes, since nothing would answer after that.
    plat::Event* closed = m_pClosed.load();
    // The order matters: the test against kWaitObject0 below means the reply event at index 0, and
    // closed stands last so that a count of 3 leaves it out when it is null.
    plat::Event* events[] = {&m_replyEvent, &m_failureEvent, &m_stopEvent, closed};
    const size_t count = closed ? 4 : 3;
    const uint32_t waited =
        WaitAnswer(std::span<plat::Event* const>(events, count), GetSessionWait(SessionWait::IndexRequest));
    std::lock_guard lock(m_lock);
    // From here a late answer can no longer be stored as this request's. The flags, read under the
    // lock, decide whether an answer is still owed; the wait's result alone could miss one that
    // came just as the time ran out.
    m_nAwaited = 0;
    if (!m_bAnswered) {
        // Given up before the site answered: its answer, when it comes, is this request's.
        ++m_nOwed;
        return false;
    }
    // An answer that came as the wait ended on a stop or the close still ends it as stopped.
    if (waited != plat::kWaitObject0 || !m_bReplyStored)
        return false;
    // Hands the buffer over without copying; what the caller's vector held before ends up in
    // m_reply and is cleared.
    reply.swap(m_reply);
    m_reply.clear();
    m_bReplyStored = false;
    return true;
}

// A longer reply is accepted and its tail ignored; a shorter one leaves out untouched.
long CDizudeIndexClient::ReadBlockReply(const std::vector<uint8_t>& reply, void* out, size_t size) {
    if (!out || reply.size() < size)
        return kFailed;
    std::memcpy(out, reply.data(), size);
    return kOk;
}

long CDizudeIndexClient::ReadFrameIdReply(const std::vector<uint8_t>& reply, long* outValue, long* box,
                                          long* position, long* count, tagBOX_FRAMEID* id) {
    // The only bound for the reads below, so kFrameIdReplySize has to cover the four words at 0 to
    // 15 and the id from 16 on. A short reply leaves all outputs as they were.
    if (reply.size() < kFrameIdReplySize)
        return kFailed;
    SetOut(outValue, IntAt(reply, 0));
    SetOut(box, IntAt(reply, 4));
    SetOut(position, IntAt(reply, 8));
    SetOut(count, IntAt(reply, 12));
    if (id)
        std::memcpy(id, reply.data() + 16, sizeof *id);
    return kOk;
}

long CDizudeIndexClient::ReadFrameIdReply2(const std::vector<uint8_t>& reply, CVTime* outTime, long* box,
                                           long* position, long* count, CSIBoxFrameID* id) {
    // Here the time takes two words instead of one, which moves everything after it by 4 bytes:
    // box is at 8 rather than 4, and the id at 20 rather than 16.
    if (reply.size() < kFrameIdReplySize2)
        return kFailed;
    if (outTime)
        outTime->SetTime(static_cast<int32_t>(IntAt(reply, 0)), static_cast<int32_t>(IntAt(reply, 4)));
    SetOut(box, IntAt(reply, 8));
    SetOut(position, IntAt(reply, 12));
    SetOut(count, IntAt(reply, 16));
    // Overwrites the object's first sizeof(tagBOX_FRAMEID2) bytes, so CSIBoxFrameID must keep that
    // layout at its start.
    if (id)
        std::memcpy(static_cast<void*>(id), reply.data() + 20, sizeof(tagBOX_FRAMEID2));
    return kOk;
}

namespace {

// The records of a 309 reply that may be copied: no more than were asked for, than the reply's
// count says, or than its body holds. -1 for a reply without its count or with a negative one.
long UsableRecords(const std::vector<uint8_t>& reply, size_t recordSize, long wanted) {
    if (reply.size() < 4 || recordSize == 0)
        return -1;
    const long said = static_cast<int32_t>(plat::ReadLe32(reply.data()));
    if (said < 0)
        return -1;
    // The division drops a partial record at the end. With 20-byte records, a 70-byte reply holds
    // (70 - 4) / 20 = 3; if it claims 5 and 10 were wanted, the result is 3. A negative wanted
    // counts as 0.
    const auto held = static_cast<long>((reply.size() - 4) / recordSize);
    return std::min({said, held, std::max(wanted, 0L)});
}

} // namespace

long CDizudeIndexClient::ReadBoxIndexesReply(const std::vector<uint8_t>& reply, size_t recordSize,
                                             void* records, long& count) {
    // Never more records than were asked for or than the body holds, whatever count it claims.
    const long usable = UsableRecords(reply, recordSize, count);
    // No records is a valid answer: it gives kOk with count 0, and records may then be null. On
    // failure count keeps the number asked for.
    if (usable < 0 || (usable > 0 && !records))
        return kFailed;
    if (usable > 0)
        std::memcpy(records, reply.data() + 4, size_t(usable) * recordSize);
    count = usable;
    return kOk;
}

// On success the caller owns the new frame; on failure *frame is null, and a half-made frame is
// deleted by its unique_ptr.
long CDizudeIndexClient::ReadFrameReply(const std::vector<uint8_t>& reply, CVFrame** frame) {
    if (!frame)
        return kFailed;
    *frame = nullptr;
    // The frame comes from the site: it is checked whole before any container looks at it.
    if (CheckFrameBuffer(reply.data(), reply.size(), VF_VERSION_1) != VS_OK)
        return kFailed;
    auto made = std::unique_ptr<CVFrame>(new (std::nothrow) CVFrame);
    // Copied (copy 1): the reply's bytes are only read.
    if (!made || made->SetBuffer(const_cast<uint8_t*>(reply.data()), static_cast<long>(reply.size()), 1) != 1)
        return kFailed;
    *frame = made.release();
    return kOk;
}

long CDizudeIndexClient::ReadFrameReply2(const std::vector<uint8_t>& reply, CVFrame2** frame) {
    if (!frame)
        return kFailed;
    *frame = nullptr;
    if (CheckFrameBuffer(reply.data(), reply.size(), VF_VERSION_2) != VS_OK)
        return kFailed;
    auto made = std::unique_ptr<CVFrame2>(new (std::nothrow) CVFrame2);
    // The last argument asks for a copy, which the frame needs because the reply vector ends with
    // the calling request.
    if (!made || made->Create(const_cast<uint8_t*>(reply.data()), static_cast<long>(reply.size()), 1) != 1)
        return kFailed;
    *frame = made.release();
    return kOk;
}

long CDizudeIndexClient::ReadIndexNumberReply(const std::vector<uint8_t>& reply, long* number) {
    // The size is checked even when number is null, so the result still tells whether the site
    // gave a usable answer.
    if (reply.size() < 4)
        return kFailed;
    SetOut(number, IntAt(reply, 0));
    return kOk;
}

long CDizudeIndexClient::RequestBoxHeader(const tagIDENTIFY* box, uint8_t header[kBoxHeaderSize]) {
    if (!box || !header)
        return kFailed;
    std::vector<uint8_t> body, reply;
    // The || stops at a block that could not be built, so nothing is sent then; the other requests
    // rely on the same order.
    if (!MakeRequestBlock(body, {Word32(box->lBoxID)}) || !Exchange(SVC_INDEX_BOX_HEADER_REQ, body, reply))
        return kFailed;
    return ReadBlockReply(reply, header, kBoxHeaderSize);
}

// Sends the same code and body as RequestBoxHeader; only the size expected back differs. The
// caller has to pick the form that fits the site, as the reply is not checked for its generation.
long CDizudeIndexClient::RequestBoxHeader2(const tagIDENTIFY* box, CSIhBoxFileIndex* header) {
    if (!box || !header)
        return kFailed;
    std::vector<uint8_t> body, reply;
    if (!MakeRequestBlock(body, {Word32(box->lBoxID)}) || !Exchange(SVC_INDEX_BOX_HEADER_REQ, body, reply))
        return kFailed;
    return ReadBlockReply(reply, static_cast<void*>(header), kBoxHeaderSize2);
}

long CDizudeIndexClient::RequestFrameIdAtTime(uint32_t gmtSeconds, long search, long value, long* outValue,
                                              long* box, long* position, long* count, tagBOX_FRAMEID* id) {
    std::vector<uint8_t> body, reply;
    // One word of seconds makes this a 12-byte request; the second-generation form sends the time
    // as two words and so has 16 bytes.
    if (!MakeRequestBlock(body, {Word32(static_cast<long>(gmtSeconds)), Word32(search), Word32(value)}) ||
        !Exchange(SVC_INDEX_FRAME_ID_REQ, body, reply))
        return kFailed;
    return ReadFrameIdReply(reply, outValue, box, position, count, id);
}

long CDizudeIndexClient::RequestFrameIdAtTime2(const CVTime& time, long search, long value, CVTime* outTime,
                                               long* box, long* position, long* count, CSIBoxFrameID* id) {
    std::vector<uint8_t> body, reply;
    if (!MakeRequestBlock(
            body, {Word32(time.GetTotalDay()), Word32(time.GetCSecPDay()), Word32(search), Word32(value)}) ||
        !Exchange(SVC_INDEX_FRAME_ID_REQ, body, reply))
        return kFailed;
    return ReadFrameIdReply2(reply, outTime, box, position, count, id);
}

// count goes out as the number wanted and comes back as the number copied. The null check precedes
// the send, so records may be null only when count is zero or negative.
long CDizudeIndexClient::FetchBoxIndexes(const tagIDENTIFY* box, long position, void* records,
                                         size_t recordSize, long& count) {
    if (!box || (count > 0 && !records))
        return kFailed;
    std::vector<uint8_t> body, reply;
    if (!MakeRequestBlock(body, {Word32(box->lBoxID), Word32(position), Word32(count)}) ||
        !Exchange(SVC_INDEX_BOX_INDEX_REQ, body, reply))
        return kFailed;
    return ReadBoxIndexesReply(reply, recordSize, records, count);
}

long CDizudeIndexClient::RequestBoxIndexes(const tagIDENTIFY* box, long position, tagBOX_INDEX* records,
                                           long& count) {
    // The record size passed here sets the stride of the copy, so it must equal the size of the
    // array's element type; the same holds for the second-generation call.
    return FetchBoxIndexes(box, position, records, kIndexRecordSize, count);
}

long CDizudeIndexClient::RequestBoxIndexes2(const tagIDENTIFY* box, long position, CSIBoxIndex* records,
                                            long& count) {
    return FetchBoxIndexes(box, position, static_cast<void*>(records), kIndexRecordSize2, count);
}

// Shared by both generations, whose frame requests differ only in how the reply is read. It takes
// box by reference, so callers rule out null first.
bool CDizudeIndexClient::FetchFrameBytes(const tagIDENTIFY& box, long selector1, long selector2,
                                         std::vector<uint8_t>& reply) {
    std::vector<uint8_t> body;
    return MakeRequestBlock(body, {Word32(box.lBoxID), Word32(selector1), Word32(selector2)}) &&
           Exchange(SVC_INDEX_FRAME_REQ, body, reply);
}

long CDizudeIndexClient::RequestFrame(const tagIDENTIFY* box, long selector1, long selector2,
                                      CVFrame** frame) {
    if (!box || !frame)
        return kFailed;
    *frame = nullptr;
    std::vector<uint8_t> reply;
    if (!FetchFrameBytes(*box, selector1, selector2, reply))
        return kFailed;
    return ReadFrameReply(reply, frame);
}

long CDizudeIndexClient::RequestFrame2(const tagIDENTIFY* box, long selector1, long selector2,
                                       CVFrame2** frame) {
    if (!box || !frame)
        return kFailed;
    *frame = nullptr;
    std::vector<uint8_t> reply;
    if (!FetchFrameBytes(*box, selector1, selector2, reply))
        return kFailed;
    return ReadFrameReply2(reply, frame);
}

long CDizudeIndexClient::QueryIndexNumber(uint32_t gmtSeconds, long value, long* number) {
    std::vector<uint8_t> body, reply;
    // Two words, 8 bytes, against three words in QueryIndexNumber2; both replies are read alike,
    // as one signed word at the start.
    if (!MakeRequestBlock(body, {Word32(static_cast<long>(gmtSeconds)), Word32(value)}) ||
        !Exchange(SVC_INDEX_NUMBER_REQ, body, reply))
        return kFailed;
    return ReadIndexNumberReply(reply, number);
}

long CDizudeIndexClient::QueryIndexNumber2(const CVTime& time, long value, long* number) {
    std::vector<uint8_t> body, reply;
    if (!MakeRequestBlock(body, {Word32(time.GetTotalDay()), Word32(time.GetCSecPDay()), Word32(value)}) ||
        !Exchange(SVC_INDEX_NUMBER_REQ, body, reply))
        return kFailed;
    return ReadIndexNumberReply(reply, number);
}

// map must have room for kDayMapSize bytes; it is written only when the reply holds at least that
// many.
long CDizudeIndexClient::RequestDayRecordMap(const CVTime& time, uint8_t* map) {
    if (!map)
        return kFailed;
    std::vector<uint8_t> body, reply;
    if (!MakeRequestBlock(body, {Word32(time.GetTotalDay()), Word32(time.GetCSecPDay())}) ||
        !Exchange(SVC_INDEX_DAY_MAP_REQ, body, reply))
        return kFailed;
    return ReadBlockReply(reply, map, kDayMapSize);
}
