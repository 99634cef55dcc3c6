// What the remote search cache asks of a connected site: the frame at a time, box headers, a
// box's index records and frames, all in second-generation records. The session's index adapter
// answers them over the site's video link; tests answer them from memory. Every request answers
// 0 or 3001 (refused, unusable, stopped or timed out); none waits without a bound.
#pragma once

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/Identify.h"

#include <cstddef>
#include <cstdint>

class CVFrame2;

class ISiteIndexRequests {
public:
    static constexpr long kFailed = 3001;

    virtual ~ISiteIndexRequests() = default;

    // The box header of a box.
    virtual long GetBoxFileIndex(const tagIDENTIFY* box, CSIhBoxFileIndex* header) = 0;
    // The frame at or near a time (search non-zero: at or after it): its time, the box, the index
    // position of its block of records, the box's record count on the site, and its frame id.
    virtual long GetFrameIdAtTime(const CVTime& time, long search, long value, CVTime* outTime, long* box,
                                  long* position, long* count, CSIBoxFrameID* id) = 0;
    // count: records wanted (records has room for them) in, records copied out.
    virtual long GetBoxIndexes(const tagIDENTIFY* box, long position, CSIBoxIndex* records, long& count) = 0;
    // Frame number selector1 of the box (selector2 1: the key frame its camera needs instead), as
    // a new frame the caller owns and deletes.
    virtual long GetFrame(const tagIDENTIFY* box, long selector1, long selector2, CVFrame2** frame) = 0;
    // The month's day mask of day (bit d - 1: day d has recordings of the kind).
    virtual long GetMonthInDay(const CVTime& day, long kind, long* mask) = 0;
    // The day map of the local day that starts at dayStart: kDayMapSize bytes, 1500 rows of 32
    // signed 32-bit values (per camera the record kind, -1 for nothing, then a second value).
    static constexpr size_t kDayMapSize = 192000;
    virtual long GetDayRecordMap(const CVTime& dayStart, uint8_t* map) = 0;
    // stop non-zero: the request waiting now ends with 3001, and so does every new one until the
    // stop is cleared.
    virtual void SetRequestStop(int stop) = 0;
};
