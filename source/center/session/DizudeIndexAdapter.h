// Hides the two generations of sites from the remote playback thread: it asks a site in the form
// the site understands and hands back second-generation records and frames in every case,
// converting first-generation answers through the site's information. The generation and the
// site information are those of the session the index client belongs to, whichever site the
// operator is looking at.
#pragma once

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/Identify.h"
#include "platform/videodb/SiteIndexRequests.h"

class CDizudeIndexClient;
class CVFrame2;

class CDizudeIndexAdapter : public ISiteIndexRequests {
public:
    explicit CDizudeIndexAdapter(CDizudeIndexClient* client = nullptr) : m_pClient(client) {}
    ~CDizudeIndexAdapter() override = default;
    void SetIndexClient(CDizudeIndexClient* client) { m_pClient = client; }
    CDizudeIndexClient* GetIndexClient() const { return m_pClient; }
    // Request 313 in the site's generation (GMT seconds for a first-generation site).
    long GetMonthInDay(const CVTime& day, long kind, long* mask) override;
    // Request 655.
    long GetDayRecordMap(const CVTime& dayStart, uint8_t* map) override;
    // Passed to the index client: ends its waiting request.
    void SetRequestStop(int stop) override;

    // Each answers 0, or 3001 when the site refused, the reply was unusable or there is no client.
    // The box header; word 1 of the record is 0x200 afterwards whatever the answer.
    long GetBoxFileIndex(const tagIDENTIFY* box, CSIhBoxFileIndex* header) override;
    // The frame at or near a time: its time, the box, the index position of its records, the box's
    // record count on the site, and its frame id.
    long GetFrameIdAtTime(const CVTime& time, long search, long value, CVTime* outTime, long* box,
                          long* position, long* count, CSIBoxFrameID* id) override;
    // count: records wanted (records has room for them) in, records copied out.
    long GetBoxIndexes(const tagIDENTIFY* box, long position, CSIBoxIndex* records, long& count) override;
    // A new frame the caller owns and deletes.
    long GetFrame(const tagIDENTIFY* box, long selector1, long selector2, CVFrame2** frame) override;

private:
    CDizudeIndexClient* m_pClient;
};
