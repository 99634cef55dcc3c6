/*
 * Chooses for each lookup between two request forms of the index client by asking the client's
 * session for its generation. Second-generation answers go straight into the caller's records;
 * first-generation ones land in local old-style records and are converted only after the client
 * reports kOk. The stop request and the day map take one path for both generations. The only state
 * is the client pointer, and without a client the requests answer kFailed.
 */
#include "source/center/session/DizudeIndexAdapter.h"

#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/session/DizudeIndexClient.h"
#include "source/center/session/ServiceManager.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// A client without a session counts as first generation, so the old request form is the fallback.
bool IsSecondGen(const CDizudeIndexClient& client) {
    const CServiceManager* session = client.GetSession();
    return session && session->IsSecondGenSite();
}

const CVIFManager* SiteOf(const CDizudeIndexClient& client) {
    CServiceManager* session = client.GetSession();
    return session ? session->GetVIFManager() : nullptr;
}

} // namespace

long CDizudeIndexAdapter::GetBoxFileIndex(const tagIDENTIFY* box, CSIhBoxFileIndex* header) {
    long result = CDizudeIndexClient::kFailed;
    if (m_pClient && header) {
        if (IsSecondGen(*m_pClient)) {
            result = m_pClient->RequestBoxHeader2(box, header);
        } else {
            // The old header arrives as raw bytes and is copied into a struct of its own for
            // Convert, so kBoxHeaderSize must be at least sizeof(tagBOX_FILE_INDEXHDR).
            uint8_t old[CDizudeIndexClient::kBoxHeaderSize];
            result = m_pClient->RequestBoxHeader(box, old);
            if (result == CDizudeIndexClient::kOk) {
                tagBOX_FILE_INDEXHDR first;
                std::memcpy(&first, old, sizeof first);
                header->Convert(&first);
            }
        }
    }
    // The playback cache files every header as a second-generation one.
    if (header)
        header->dwHead[1] = CSIhBoxFileIndex::kVersion2;
    return result;
}

long CDizudeIndexAdapter::GetFrameIdAtTime(const CVTime& time, long search, long value, CVTime* outTime,
                                           long* box, long* position, long* count, CSIBoxFrameID* id) {
    if (!m_pClient)
        return CDizudeIndexClient::kFailed;
    if (IsSecondGen(*m_pClient))
        return m_pClient->RequestFrameIdAtTime2(time, search, value, outTime, box, position, count, id);
    long leading = 0;
    tagBOX_FRAMEID old{};
    const long result = m_pClient->RequestFrameIdAtTime(static_cast<uint32_t>(time.GetGMTTimeT()), search,
                                                        value, &leading, box, position, count, &old);
    if (result != CDizudeIndexClient::kOk)
        return result;
    // The client has already filled box, position and count. The time comes from the converted id,
    // not from leading (the reply's first word), so outTime and id agree; the local copy lets
    // either of them be null.
    CSIBoxFrameID converted;
    converted.Convert(&old, SiteOf(*m_pClient));
    if (id)
        *id = converted;
    if (outTime)
        *outTime = converted.GetFrameTime();
    return result;
}

long CDizudeIndexAdapter::GetBoxIndexes(const tagIDENTIFY* box, long position, CSIBoxIndex* records,
                                        long& count) {
    if (!m_pClient)
        return CDizudeIndexClient::kFailed;
    if (IsSecondGen(*m_pClient))
        return m_pClient->RequestBoxIndexes2(box, position, records, count);
    std::vector<tagBOX_INDEX> old;
    try {
        // A zero or negative count asks with an empty buffer; a count too large to allocate throws
        // here and fails before anything is sent.
        old.resize(count > 0 ? size_t(count) : 0);
    } catch (const std::exception&) {
        return CDizudeIndexClient::kFailed;
    }
    const long result = m_pClient->RequestBoxIndexes(box, position, old.data(), count);
    if (result != CDizudeIndexClient::kOk)
        return result;
    const CVIFManager* site = SiteOf(*m_pClient);
    // count now holds what the client copied, at most the number asked for: with 50 asked and 20
    // delivered, records[20] onward stay untouched.
    for (long i = 0; i < count; ++i)
        records[i].Convert(&old[size_t(i)], site);
    return result;
}

long CDizudeIndexAdapter::GetFrame(const tagIDENTIFY* box, long selector1, long selector2, CVFrame2** frame) {
    if (!m_pClient || !frame)
        return CDizudeIndexClient::kFailed;
    if (IsSecondGen(*m_pClient))
        return m_pClient->RequestFrame2(box, selector1, selector2, frame);
    *frame = nullptr;
    CVFrame* old = nullptr;
    const long result = m_pClient->RequestFrame(box, selector1, selector2, &old);
    // Owns the old frame from here on, so it is deleted on every return, whether the request, the
    // allocation or the conversion fails.
    std::unique_ptr<CVFrame> first(old);
    if (result != CDizudeIndexClient::kOk)
        return result;
    auto converted = std::unique_ptr<CVFrame2>(new (std::nothrow) CVFrame2);
    if (!converted || CVFrame2::Convert(first.get(), converted.get(), SiteOf(*m_pClient)) != 1)
        return CDizudeIndexClient::kFailed;
    first->Clear();
    *frame = converted.release();
    return result;
}

void CDizudeIndexAdapter::SetRequestStop(int stop) {
    if (m_pClient)
        m_pClient->SetRequestStop(stop);
}

long CDizudeIndexAdapter::GetMonthInDay(const CVTime& day, long kind, long* mask) {
    if (!m_pClient)
        return CDizudeIndexClient::kFailed;
    if (IsSecondGen(*m_pClient))
        return m_pClient->QueryIndexNumber2(day, kind, mask);
    return m_pClient->QueryIndexNumber(static_cast<uint32_t>(day.GetGMTTimeT()), kind, mask);
}

long CDizudeIndexAdapter::GetDayRecordMap(const CVTime& dayStart, uint8_t* map) {
    if (!m_pClient || !map)
        return CDizudeIndexClient::kFailed;
    // Sent without asking the generation: the day goes as the same two words to either kind of
    // site.
    return m_pClient->RequestDayRecordMap(dayStart, map);
}
