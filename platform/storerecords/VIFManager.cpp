/*
 * Loads, converts and writes the site information record. ReadVIF reads a file and passes its
 * bytes to LoadVIF, which picks the record form from the version fields and either fills m_Info
 * directly or has ConvertCurrentStVersion translate an older record. With rewrite set, ReadVIF
 * then stores a converted record back through WriteVIF. The time helpers at the end supply this
 * machine's reference times, against which the site's time difference and bias are measured.
 */
#include "platform/storerecords/VIFManager.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileWrite.h"
#include "platform/storerecords/LocalTime.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/tools/TimeZone.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// Only these exact sizes are accepted; a size between two of them is refused whatever version the
// record claims.
constexpr size_t kKnownSizes[] = {VIF_SIZE_V0, VIF_SIZE_V1, VIF_SIZE_V1_FILE, VIF_SIZE_V20, VIF_SIZE_V21};

bool IsKnownSize(size_t size) {
    for (size_t known : kKnownSizes)
        if (size == known)
            return true;
    return false;
}

bool HasTerminator(const char* field, size_t size) {
    // The search is bounded by the field, so text that lacks a zero is detected without reading
    // beyond it.
    return std::memchr(field, 0, size) != nullptr;
}

// Writes all bytes over the file as one replacement: a write that fails part way (a full disk)
// leaves the site information that was there, rather than a cut file.
bool WriteWholeFile(const char* path, const void* bytes, size_t size) {
    const auto file = vstore::ToFilePath(path);
    if (file.empty())
        return false;
    // The view carries an explicit size, so zero bytes inside the record do not cut it short.
    return plat::ReplaceFileContents(file, std::string_view(static_cast<const char*>(bytes), size), 0644);
}

// Reads at most limit bytes of a file into buf; the count read, or -1 when it cannot be opened.
long ReadFileStart(const char* path, uint8_t* buf, size_t limit) {
    const auto file = vstore::ToFilePath(path);
    if (file.empty())
        return -1;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < limit) {
        // One read may deliver fewer bytes than asked for, so the loop goes on until the limit or
        // the end of the file; an interrupted read is simply repeated.
        const ssize_t n = ::read(fd, buf + done, limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return static_cast<long>(done);
}

} // namespace

CVIFManager::CVIFManager() {
    std::memset(&m_Info, 0, sizeof(m_Info));
}

CVIFManager::~CVIFManager() = default;

int CVIFManager::ReadVIF(const char* path, int rewrite) {
    // One byte more than the largest form, so that a longer file is seen for what it is.
    uint8_t bytes[VIF_SIZE_V21 + 1];
    const long size = ReadFileStart(path, bytes, sizeof(bytes));
    if (size < 0)
        return 0;
    if (LoadVIF(bytes, static_cast<size_t>(size), rewrite) != VS_OK)
        return 0;
    // The version is taken from the file's bytes because after a conversion m_Info already says
    // 2.1. A failed write-back does not change the result, since the record is loaded by then.
    const uint16_t major = plat::ReadLe16(bytes + offsetof(tagVDBSITEINFORMATION_2_1, wVersionMajor));
    const bool older = bytes[offsetof(tagVDBSITEINFORMATION_2_1, byVersionMinor)] == 0 && major < 2;
    if (older && rewrite)
        WriteVIF(path, &m_Info);
    return 1;
}

long CVIFManager::LoadVIF(const void* data, size_t size, int rewrite) {
    if (!data)
        return VS_ERR_BAD_ARGUMENT;
    if (!IsKnownSize(size))
        return VS_ERR_SITEINFO_SIZE;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint16_t major = plat::ReadLe16(bytes + offsetof(tagVDBSITEINFORMATION_2_1, wVersionMajor));
    const uint8_t minor = bytes[offsetof(tagVDBSITEINFORMATION_2_1, byVersionMinor)];

    // The minor number decides first: any non-zero value means the 2.1 form, whatever the major
    // number. With minor 0, major 2 or above is the 2.0 form, and major 0 or 1 goes to the
    // conversion.
    if (minor != 0) {
        if (size < VIF_SIZE_V21)
            return VS_ERR_SITEINFO_SIZE;
        // The texts are tested in a local copy, so a refused record leaves m_Info as it was.
        tagVDBSITEINFORMATION_2_1 record;
        std::memcpy(&record, bytes, sizeof(record));
        if (!HasTerminator(record.szFreeText, VIF_TEXT_LEN))
            return VS_ERR_SITEINFO_TEXT;
        for (const auto& text : record.szCameraText)
            if (!HasTerminator(text, VIF_TEXT_LEN))
                return VS_ERR_SITEINFO_TEXT;
        m_Info = record;
    } else if (major >= 2) {
        // Version 2.0 ends before the texts; the rest of the record keeps what it held.
        if (size < VIF_SIZE_V20)
            return VS_ERR_SITEINFO_SIZE;
        std::memcpy(&m_Info, bytes, VIF_SIZE_V20);
    } else {
        return ConvertCurrentStVersion(bytes, size, rewrite);
    }
    // The reference time comes from a file: the difference is taken without overflow.
    m_lGMTDiff = static_cast<int32_t>(static_cast<int64_t>(m_Info.lStandardGMTTime) - GetStandardGMTTime_T());
    return VS_OK;
}

long CVIFManager::ConvertCurrentStVersion(const uint8_t* bytes, size_t size, int rewrite) {
    const uint16_t major = plat::ReadLe16(bytes + offsetof(tagVDBSITEINFORMATION_2_1, wVersionMajor));
    if (major == 1 && size < VIF_SIZE_V1)
        return VS_ERR_SITEINFO_SIZE;
    tagVDBSITEINFORMATION_2_1 old;
    // LoadVIF sends only major 0 or 1 here. Zeroing first makes every field beyond the shorter old
    // form read as zero.
    std::memset(&old, 0, sizeof(old));
    std::memcpy(&old, bytes, major == 1 ? VIF_SIZE_V1 : VIF_SIZE_V0);

    std::memcpy(&m_Info.guidSite, &old.guidSite, sizeof(old.guidSite));
    std::memcpy(m_Info.szSiteName, old.szSiteName, sizeof(old.szSiteName));
    std::memcpy(m_Info.szSiteVersion, old.szSiteVersion, sizeof(old.szSiteVersion));
    std::memcpy(m_Info.szWriterVersion, old.szWriterVersion, sizeof(old.szWriterVersion));
    m_Info.wVersionMajor = 2;
    m_Info.byVersionMinor = 1;

    TIME_ZONE_INFORMATION machine{};
    plat::GetTimeZoneInformation(&machine);
    if (major == 0) {
        // No zone was recorded: the site is taken to be in this machine's zone.
        m_Info.TimeZone = machine;
        return VS_OK;
    }
    // Version 1 recorded only its reference time; the site's bias follows from how far that
    // lies from this machine's.
    m_Info.lZentaro1GMTTime = old.lZentaro1GMTTime;
    std::memset(&m_Info.TimeZone, 0, sizeof(m_Info.TimeZone));
    // The reference times are in seconds and Bias is in minutes, hence the division by 60. With a
    // machine bias of -60 and a recorded time 3600 seconds above this machine's, the result is -60
    // + 60 = 0.
    int64_t bias =
        machine.Bias + (static_cast<int64_t>(old.lZentaro1GMTTime) - GetStandard_Zentaro1_GMTTime()) / 60;
    if (rewrite) {
        bias -= 60;
        // A zero month means the zone has no daylight saving change. Where there is one, a
        // DaylightBias of -60 cancels the 60 taken off above: 0 - 60 + 60 = 0.
        if (machine.StandardDate.wMonth != 0)
            bias -= machine.DaylightBias;
    }
    m_Info.TimeZone.Bias = static_cast<int32_t>(bias);
    return VS_OK;
}

int CVIFManager::WriteVIF(const char* path, tagVDBSITEINFORMATION_2_1* record) {
    if (!path || !record)
        return 0;
    // The caller's record itself is stamped as 2.1, and keeps that stamp even when the write
    // fails.
    record->wVersionMajor = 2;
    record->byVersionMinor = 1;
    return WriteWholeFile(path, record, sizeof(*record)) ? 1 : 0;
}

int CVIFManager::IsTimeZoneDiff() const {
    // The comparison is exact, so a difference of a single second already answers 1.
    return GetStandard_Zentaro1_GMTTime() != m_Info.lZentaro1GMTTime ? 1 : 0;
}

void CVIFManager::MakeVIFVersion1(const char* path, const GUID* site, const char* name, const char* version) {
    tagVDBSITEINFORMATION_2_1 record;
    std::memset(&record, 0, sizeof(record));
    if (site)
        record.guidSite = *site;
    // Shorter names end in the zeros left by memset; longer ones are cut at VIF_NAME_LEN. The
    // source need not be terminated within that length.
    if (name)
        std::memcpy(record.szSiteName, name, strnlen(name, VIF_NAME_LEN));
    if (version)
        std::memcpy(record.szSiteVersion, version, strnlen(version, VIF_VERSION_LEN));
    // The minor number stays 0 from memset, which LoadVIF needs to see this as a version 1 record.
    record.wVersionMajor = 1;
    record.lZentaro1GMTTime = GetStandard_Zentaro1_GMTTime();
    if (path)
        WriteWholeFile(path, &record, VIF_SIZE_V1_FILE);
}

int32_t CVIFManager::GetStandardGMTTime_T() {
    bool daylight = false;
    int64_t t = vstore::MachineLocalMillennium(daylight);
    // Takes the daylight hour off, counted as a fixed 3600 seconds, so that the result does not
    // change with the season.
    if (daylight)
        t -= 3600;
    return static_cast<int32_t>(t);
}

int32_t CVIFManager::GetStandard_Zentaro1_GMTTime() {
    bool daylight = false;
    const time_t t = static_cast<time_t>(vstore::MachineLocalMillennium(daylight));
    struct tm gmt {};
    gmtime_r(&t, &gmt);
    // The UTC fields are read back by mktime as local standard time, which shifts the value by the
    // zone's offset: in a zone one hour ahead of UTC the result is 3600 lower than t. The 0 keeps
    // daylight saving out of that shift.
    gmt.tm_isdst = 0;
    return static_cast<int32_t>(mktime(&gmt));
}
