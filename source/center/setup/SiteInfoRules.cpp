#include "source/center/setup/SiteInfoRules.h"

#include <cstring>

tagSYS_INFO BuildSysInfo(const SiteInfoFields& f) {
    tagSYS_INFO r;
    std::memset(&r, 0, sizeof r);
    SetFixedText(r.szId, sizeof r.szId, f.id.c_str(), kSiteIdLimit);
    SetFixedText(r.szServerName, sizeof r.szServerName, f.serverName.c_str(), kServerNameLimit);
    SetFixedText(r.szLocation, sizeof r.szLocation, f.location.c_str(), kLongFieldLimit);
    SetFixedText(r.szModel, sizeof r.szModel, f.model.c_str(), kLongFieldLimit);
    SetFixedText(r.szDistributor, sizeof r.szDistributor, f.distributor.c_str(), kShortFieldLimit);
    SetFixedText(r.szSaleDate, sizeof r.szSaleDate, f.saleDate.c_str(), kShortFieldLimit);
    SetFixedText(r.szOther, sizeof r.szOther, f.other.c_str(), kLongFieldLimit);
    SetFixedText(r.szNote, sizeof r.szNote, f.note.c_str(), kNoteLimit);
    r.bCameraBar = f.cameraBar ? 1 : 0;
    r.bSensorBar = f.sensorBar ? 1 : 0;
    r.bControlBar = f.controlBar ? 1 : 0;
    r.bMotionGrid = f.motionGrid ? 1 : 0;
    r.bJpeg = f.jpeg ? 1 : 0;
    r.bSearchTip = f.searchTip ? 1 : 0;
    r.bOne = 1;
    return r;
}

SiteInfoFields ReadSysInfo(const tagSYS_INFO& r) {
    SiteInfoFields f;
    f.id = GetFixedText(r.szId, sizeof r.szId);
    f.serverName = GetFixedText(r.szServerName, sizeof r.szServerName);
    f.location = GetFixedText(r.szLocation, sizeof r.szLocation);
    f.model = GetFixedText(r.szModel, sizeof r.szModel);
    f.distributor = GetFixedText(r.szDistributor, sizeof r.szDistributor);
    f.saleDate = GetFixedText(r.szSaleDate, sizeof r.szSaleDate);
    f.other = GetFixedText(r.szOther, sizeof r.szOther);
    f.note = GetFixedText(r.szNote, sizeof r.szNote);
    f.cameraBar = r.bCameraBar == 1;
    f.sensorBar = r.bSensorBar == 1;
    f.controlBar = r.bControlBar == 1;
    f.motionGrid = r.bMotionGrid == 1;
    f.jpeg = r.bJpeg == 1;
    f.searchTip = r.bSearchTip == 1;
    return f;
}

namespace {

struct OemString {
    int oem;
    uint32_t id;
};
constexpr OemString kSetTimeFailure[] = {
    {201, 65408}, // "Cannot set the time back on TORVEL Server."
    {202, 65407}, // "Cannot set the time back on YELTA Server."
    {203, 64808}, // "Cannot set the time back on ZEQ Server."
    {204, 65409}, // "Cannot set the time back on SV Server."
};
constexpr OemString kEmergencyRefusal[] = {
    {201, 65402}, // "Emergency user is not allowed to change the TORVEL Server..."
    {202, 0},
    {203, 27239}, // "Emergency user is not allowed to change the ZEQ Server se..."
    {204, 65403}, // "Emergency user is not allowed to change the SV Server set..."
};

uint32_t Lookup(const OemString* table, size_t count, int oem, uint32_t fallback) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].oem == oem)
            return table[i].id;
    return fallback;
}

} // namespace

uint32_t SetTimeFailureStringId(int oem) {
    return Lookup(kSetTimeFailure, std::size(kSetTimeFailure), oem, 64795);
}

uint32_t EmergencyRefusalStringId(int oem) {
    return Lookup(kEmergencyRefusal, std::size(kEmergencyRefusal), oem, 27238);
}
