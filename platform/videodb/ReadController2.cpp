#include "platform/videodb/ReadController2.h"

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/IndexFiles.h"
#include "platform/videodb/LocalDays.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"

#include <new>

namespace {

constexpr vdb::TimeKey kMinute = 6000;
// Frames of one camera an id is looked for among, from the frame in hand: far more than lie
// between two key frames of a camera.
constexpr size_t kRunReach = 4096;
// The camera bits of a store with frames of all sixteen cameras.
constexpr uint32_t kEveryCamera = 0xFFFF;

CVTime TimeOf(vdb::TimeKey key) {
    return CVTime(static_cast<int32_t>(key / CVTime::kCSecPerDay),
                  static_cast<int32_t>(key % CVTime::kCSecPerDay));
}

std::vector<vdb::BoxSet::Source> SourcesOf(CConstitutionData2* data) {
    std::vector<vdb::BoxSet::Source> out;
    for (const auto& e : data->GetEntries())
        if (e.lBoxOrder > 0)
            out.push_back(vdb::BoxSet::Source{vdb::BoxPathOf(e), e.lBoxOrder});
    return out;
}

} // namespace

CReadController2::CReadController2() {
    m_boxes.SetStopTest([this] { return m_bStop.load(); });
}

CReadController2::~CReadController2() {
    Destroy();
}

long CReadController2::Destroy() {
    m_bCreated = false;
    m_boxes.Clear();
    m_boxes.SetLister(nullptr);
    m_bPositioned = false;
    m_pData = nullptr;
    m_pIndex = nullptr;
    m_ownIndex.reset();
    m_ownData.reset();
    m_pSite = nullptr;
    return VDB_OK;
}

long CReadController2::CreateOnStore(CConstitutionData2* data, CTotalIndexManager2* index,
                                     CVIFManager* site) {
    Destroy();
    if (!data)
        return VDB_ERR_BAD_ARGUMENT;
    m_pData = data;
    m_pIndex = index;
    m_pSite = site;
    m_boxes.SetLister([data] { return SourcesOf(data); }, [data] { return data->GetVersion(); });
    m_boxes.Refresh();
    m_bCreated = true;
    return VDB_OK;
}

long CReadController2::CreateOnFolder(const char* folder, const GUID* site, CVIFManager* siteInfo,
                                      bool useList) {
    Destroy();
    if (!folder || !*folder)
        return VDB_ERR_BAD_ARGUMENT;
    if (!CVUtil::IsDirectory(folder))
        return VDB_ERR_NOT_FOUND;
    m_pSite = siteInfo;
    const std::string root(folder);
    if (useList && CVUtil::IsFile(vdb::JoinPath(root, "Box.lst").c_str())) {
        auto data = std::make_unique<CConstitutionData2>();
        // A damaged list is passed over: the folder's box files are read instead.
        if (data->Open(site, "", "", folder, nullptr, 1, siteInfo, 0, 0) == VDB_OK) {
            m_ownIndex = std::make_unique<CTotalIndexManager2>(siteInfo);
            for (long kind = 0; kind < 4; ++kind) {
                const std::string path = vdb::JoinPath(root, vdb::kIndexFileNames[kind]);
                if (CVUtil::IsFile(path.c_str()))
                    m_ownIndex->AddIndexFile(path.c_str(), kind);
            }
            m_ownData = std::move(data);
            m_pData = m_ownData.get();
            m_pIndex = m_ownIndex.get();
            CConstitutionData2* list = m_pData;
            m_boxes.SetLister([list] { return SourcesOf(list); }, [list] { return list->GetVersion(); });
        }
    }
    if (!m_pData)
        m_boxes.SetLister([root] { return vdb::BoxSet::ListFolder(root); });
    m_boxes.Refresh();
    m_bCreated = true;
    return VDB_OK;
}

long CReadController2::SearchStop(int stop) {
    m_bStop = stop != 0;
    return VDB_OK;
}

long CReadController2::SetCameraSelect(long mask) {
    m_nCameraMask = static_cast<uint32_t>(mask) & 0xFFFF;
    return VDB_OK;
}

long CReadController2::GetConstitutionData(CConstitutionData2** data) {
    if (!data)
        return VDB_ERR_BAD_ARGUMENT;
    *data = m_pData;
    return m_pData ? VDB_OK : VDB_ERR_NOT_OPEN;
}

long CReadController2::GetIndexManager(CTotalIndexManager2** index) {
    if (!index)
        return VDB_ERR_BAD_ARGUMENT;
    *index = m_pIndex;
    return m_pIndex ? VDB_OK : VDB_ERR_NOT_OPEN;
}

long CReadController2::ReadCurrent(CVFrame2** frame) {
    uint8_t* bytes = nullptr;
    long length = 0;
    const long rc = m_boxes.Read(m_position, &bytes, &length);
    if (rc != VDB_OK)
        return rc;
    auto* out = new (std::nothrow) CVFrame2;
    if (!out || out->Create(bytes, length, 0) != 1) {
        delete out;
        delete[] bytes;
        return VDB_ERR_FRAME;
    }
    *frame = out;
    return VDB_OK;
}

long CReadController2::MoveFrame(long flags, CVTime& time, long camera, CSIBoxFrameID* id, CVFrame2** frame) {
    if (!frame)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_bCreated)
        return VDB_ERR_NOT_OPEN;
    if (m_bStop)
        return VDB_ERR_READ_CANCEL;
    vdb::BoxSet::Filter filter;
    filter.cameraMask =
        (flags & RC_ONE_CAMERA) && camera >= 0 && camera < 16 ? (1u << camera) : m_nCameraMask.load();
    filter.keyOnly = (flags & RC_KEY_ONLY) != 0;
    const bool forward = !(flags & RC_BACKWARD) || (flags & RC_FORWARD);
    if (filter.cameraMask == 0 && !(flags & RC_FROM_ID))
        return VDB_ERR_NO_CAMERA;

    long rc;
    if (flags & RC_FROM_ID) {
        if (!id)
            return VDB_ERR_BAD_ARGUMENT;
        m_boxes.Refresh();
        const vdb::TimeKey key =
            static_cast<vdb::TimeKey>(id->GetTotalDay()) * CVTime::kCSecPerDay + id->GetCSecPDay();
        // An id asked for after a frame was handed out is that frame's key frame, or the frame
        // itself again: it is looked for in the frame's own run, from the frame on in the
        // direction given. A time and camera alone name more than one frame once the clock was
        // set back over times already recorded, and a picture decoded from the key frame of
        // another run is a wrong picture. Only a controller with no frame in hand searches the
        // whole store.
        vdb::BoxSet::Position at = m_position;
        if (m_bPositioned && m_boxes.At(at))
            rc = m_boxes.SeekIdNear(key, id->GetCamera(), forward, kRunReach, at);
        else
            rc = m_boxes.SeekId(key, id->GetCamera(), forward, at);
        if (rc != VDB_OK)
            return rc;
        m_position = at;
        m_bPositioned = true;
        return ReadCurrent(frame) == VDB_OK ? VDB_OK : VDB_ERR_NONE;
    }
    if (flags & (RC_BY_TIME | RC_SEARCH)) {
        m_boxes.Refresh();
        vdb::TimeKey key = vdb::KeyOfTime(time);
        if (!forward && (flags & RC_WHOLE_MINUTE))
            key = key - key % kMinute + kMinute - 1;
        rc = m_boxes.SeekTime(key, forward, filter, m_position);
        m_bPositioned = rc == VDB_OK;
    } else {
        if (!m_bPositioned)
            return VDB_ERR_NONE;
        vdb::BoxSet::Position next = m_position;
        rc = m_boxes.Step(forward, filter, next);
        if (rc == VDB_ERR_END && forward) {
            // A writer may have added frames since: look again once.
            m_boxes.Refresh();
            next = m_position;
            rc = m_boxes.Step(forward, filter, next);
        }
        if (rc == VDB_OK)
            m_position = next;
    }
    // A frame that fails its checks is passed over in the direction of travel.
    for (int skipped = 0; rc == VDB_OK; ++skipped) {
        if (ReadCurrent(frame) == VDB_OK)
            return VDB_OK;
        if (m_bStop)
            return VDB_ERR_READ_CANCEL;
        vdb::BoxSet::Position next = m_position;
        rc = m_boxes.Step(forward, filter, next);
        if (rc == VDB_OK)
            m_position = next;
    }
    return rc;
}

long CReadController2::GetMonthInDay(CVTime& day, int* mask) {
    if (!mask)
        return VDB_ERR_BAD_ARGUMENT;
    *mask = 0;
    if (!m_bCreated)
        return VDB_ERR_NOT_OPEN;
    if (m_pIndex)
        return m_pIndex->SearchMonthInDate(day, 0, mask);
    const TIME_ZONE_INFORMATION* tz = m_pSite ? m_pSite->GetTimeZoneInfo() : nullptr;
    m_boxes.Refresh();
    const bool dated = vdb::MonthDayMask(
        day, tz, [this](vdb::TimeKey from, vdb::TimeKey to) { return m_boxes.AnyIn(from, to); }, mask);
    return dated ? VDB_OK : VDB_ERR_BAD_ARGUMENT;
}

long CReadController2::GetTimeZone(CVTime& first, CVTime& last, long* boxes, long* frames) {
    if (!m_bCreated)
        return VDB_ERR_NOT_OPEN;
    m_boxes.Refresh();
    vdb::TimeKey a = 0, b = 0;
    long nb = 0, nf = 0;
    if (!m_boxes.Range(a, b, nb, nf))
        return VDB_ERR_NONE;
    first = TimeOf(a);
    last = TimeOf(b);
    if (boxes)
        *boxes = nb;
    if (frames)
        *frames = nf;
    return VDB_OK;
}

long CReadController2::GetRecordedCameras(CVTime& from, long frames, long* mask) {
    if (!mask)
        return VDB_ERR_BAD_ARGUMENT;
    *mask = 0;
    if (!m_bCreated)
        return VDB_ERR_NOT_OPEN;
    if (m_bStop)
        return VDB_ERR_READ_CANCEL;
    m_boxes.Refresh();
    // Every camera's frames, on a position of its own: the one playback stands on stays.
    const vdb::BoxSet::Filter every;
    vdb::BoxSet::Position at;
    long rc = m_boxes.SeekTime(vdb::KeyOfTime(from), true, every, at);
    uint32_t seen = 0;
    for (long n = 0; rc == VDB_OK && n < frames && seen != kEveryCamera; ++n) {
        if (const vdb::BoxSet::FrameRef* f = m_boxes.At(at); f && f->camera < 16)
            seen |= 1u << f->camera;
        rc = m_boxes.Step(true, every, at);
    }
    if (rc == VDB_ERR_READ_CANCEL)
        return rc;
    *mask = static_cast<long>(seen);
    return seen ? VDB_OK : VDB_ERR_NONE;
}
