// The recorded-index requests of a site session: box headers, box index records, frames, the
// frame at a time, index numbers and the day map of a site's store, asked for on the video link
// by the remote playback thread. Each request sends its code and blocks until the session thread
// stores the site's reply here (or the site answers 304, or the session closes). Sites before
// "4.030" answer in first-generation records and GMT seconds, later ones in second-generation
// records and local standard times; the requests ending in 2 are the second-generation forms.
// Only one request may be in flight per session: the reply and its events serve every kind.
// The site answers every request once and in order (its reply or 304), so the answers still owed
// to requests that gave up (stopped, timed out) are counted and passed over when they come late:
// they never become the answer of a later request. A reply of another kind than the one awaited
// is not taken either.
// A request waits at most the session's IndexRequest bound, and ends at once when the session
// closes or a stop is set (SetRequestStop); on the user-interface thread the wait keeps the
// event loop turning.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/Identify.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class CServiceChannel;
class CServiceManager;
class CVFrame;
class CVFrame2;

class CDizudeIndexClient {
public:
    static constexpr long kOk = 0;
    static constexpr long kFailed = 3001; // the site refused, the reply was unusable or the session closed
    // Sizes of the replies as they are read.
    static constexpr size_t kBoxHeaderSize =
        1080; // first generation: a tagBOX_FILE_INDEXHDR and 4 bytes more
    static constexpr size_t kBoxHeaderSize2 = sizeof(CSIhBoxFileIndex);
    static constexpr size_t kFrameIdReplySize = 24;
    static constexpr size_t kFrameIdReplySize2 = 28;
    static constexpr size_t kIndexRecordSize = sizeof(tagBOX_INDEX);
    static constexpr size_t kIndexRecordSize2 = sizeof(CSIBoxIndex);
    static constexpr size_t kDayMapSize = 192000; // 1500 minutes of 32 signed 32-bit values
    static_assert(kBoxHeaderSize > sizeof(tagBOX_FILE_INDEXHDR) && kIndexRecordSize == 40 &&
                  kIndexRecordSize2 == 60 && kBoxHeaderSize2 == 1116);

    // session: the session this client belongs to, whose generation and site information the
    // adapter reads.
    explicit CDizudeIndexClient(CServiceManager* session);
    virtual ~CDizudeIndexClient();
    CDizudeIndexClient(const CDizudeIndexClient&) = delete;
    CDizudeIndexClient& operator=(const CDizudeIndexClient&) = delete;

    // The session's video link and the event set when the session closes; set at each connect.
    void SetLink(CServiceChannel* link, plat::Event* closed);
    CServiceManager* GetSession() const { return m_pSession; }
    // stop non-zero: the request waiting now fails (kFailed) and new ones fail at once, until
    // the stop is cleared again (the playback thread's SearchStop).
    void SetRequestStop(int stop);

    // Each answers kOk or kFailed.
    // Box header (305): 1080 bytes, or a second-generation header.
    long RequestBoxHeader(const tagIDENTIFY* box, uint8_t header[kBoxHeaderSize]);
    long RequestBoxHeader2(const tagIDENTIFY* box, CSIhBoxFileIndex* header);
    // Frame at a time (311). The three results: the box, the index position to ask records for,
    // and the box's record count on the site.
    long RequestFrameIdAtTime(uint32_t gmtSeconds, long search, long value, long* outValue, long* box,
                              long* position, long* count, tagBOX_FRAMEID* id);
    long RequestFrameIdAtTime2(const CVTime& time, long search, long value, CVTime* outTime, long* box,
                               long* position, long* count, CSIBoxFrameID* id);
    // Box index records (309) from position: count holds the number wanted (records has room for
    // them) and receives the number copied, which is never more than the reply holds.
    long RequestBoxIndexes(const tagIDENTIFY* box, long position, tagBOX_INDEX* records, long& count);
    long RequestBoxIndexes2(const tagIDENTIFY* box, long position, CSIBoxIndex* records, long& count);
    // One stored frame (307), checked, as a new frame the caller owns and deletes.
    long RequestFrame(const tagIDENTIFY* box, long selector1, long selector2, CVFrame** frame);
    long RequestFrame2(const tagIDENTIFY* box, long selector1, long selector2, CVFrame2** frame);
    // Index number (313): one 32-bit answer (the month's day mask for the playback threads).
    long QueryIndexNumber(uint32_t gmtSeconds, long value, long* number);
    long QueryIndexNumber2(const CVTime& time, long value, long* number);
    // Day map (655) into kDayMapSize bytes.
    long RequestDayRecordMap(const CVTime& time, uint8_t* map);

    // Dispatcher entry points (session thread): a reply (306 to 314, 656) with its code, and a
    // refusal (304). A reply that cannot be kept (no memory for its copy) ends the request as a
    // refusal does. An answer owed to a request that gave up is dropped.
    void StoreReply(int32_t code, const uint8_t* body, int32_t length);
    void SignalFailure();
    // Answers still owed by the site to requests that gave up waiting for them.
    int GetOwedAnswers() const;

    // The readers of the site's replies, each on a reply's bytes as they arrived: kOk with the
    // outputs set, or kFailed, leaving them as they were, when the reply is too short or unusable.
    // A fixed block (box header, day map): the first size bytes.
    static long ReadBlockReply(const std::vector<uint8_t>& reply, void* out, size_t size);
    static long ReadFrameIdReply(const std::vector<uint8_t>& reply, long* outValue, long* box, long* position,
                                 long* count, tagBOX_FRAMEID* id);
    static long ReadFrameIdReply2(const std::vector<uint8_t>& reply, CVTime* outTime, long* box,
                                  long* position, long* count, CSIBoxFrameID* id);
    // Index records of recordSize bytes: count holds the number wanted (records has room for them)
    // and receives the number copied, never more than the reply's count or its body holds.
    static long ReadBoxIndexesReply(const std::vector<uint8_t>& reply, size_t recordSize, void* records,
                                    long& count);
    // A stored frame of the version's kind, checked whole, as a new frame the caller owns.
    static long ReadFrameReply(const std::vector<uint8_t>& reply, CVFrame** frame);
    static long ReadFrameReply2(const std::vector<uint8_t>& reply, CVFrame2** frame);
    static long ReadIndexNumberReply(const std::vector<uint8_t>& reply, long* number);

    // The largest request or reply block this client allocates; a larger one fails as an
    // allocation that cannot be made does: the request answers kFailed, and a request whose own
    // block fails is not sent. Unlimited unless set (tests make allocations fail with it).
    void SetBlockLimit(size_t bytes);

private:
    // The request block: the request's 32-bit values in order; false when it cannot be allocated.
    bool MakeRequestBlock(std::vector<uint8_t>& block, std::initializer_list<int32_t> values) const noexcept;
    // Sends code with body and waits for the answer; true with the reply in m_reply.
    bool Exchange(int32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>& reply);
    // Asks for count index records of a box from position; count becomes the number copied.
    long FetchBoxIndexes(const tagIDENTIFY* box, long position, void* records, size_t recordSize,
                         long& count);
    // Asks for one frame of a box; true when its bytes arrived.
    bool FetchFrameBytes(const tagIDENTIFY& box, long selector1, long selector2, std::vector<uint8_t>& reply);

    CServiceManager* const m_pSession;
    plat::Event m_replyEvent{false};
    plat::Event m_failureEvent{false};
    plat::Event m_stopEvent{true};
    mutable plat::CriticalSection m_lock; // guards the reply and the counts below
    std::vector<uint8_t> m_reply;
    bool m_bReplyStored = false;
    int32_t m_nAwaited = 0;   // the reply code of the request waiting now; 0 when none waits
    bool m_bAnswered = false; // the waiting request's answer (reply or refusal) has come
    int m_nOwed = 0;          // answers of given-up requests that the site has still to send
    std::atomic<CServiceChannel*> m_pLink{nullptr};
    std::atomic<plat::Event*> m_pClosed{nullptr};
    std::atomic<size_t> m_blockLimit{SIZE_MAX};
};
