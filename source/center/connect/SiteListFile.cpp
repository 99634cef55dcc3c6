/*
 * Reads and writes site lists as raw runs of fixed-size records and carries the older stores over
 * into them. Entries come from MakeGroup and MakeSite, which zero the record before filling it,
 * and WriteList puts their bytes into the file unchanged. ConvertSiteLists builds the LAN list,
 * then sets the flag that IsConverted reads, then calls ConvertPhoneBook for the dial-up list;
 * that order decides what a failure leaves behind. The class keeps no state in memory between
 * calls, so the files carry everything from one call to the next.
 */
#include "source/center/connect/SiteListFile.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"
#include "source/center/connect/ConInfoBook.h"
#include "source/center/connect/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

// cflist.dat holds no password; the status monitor reads it.
constexpr mode_t kFlagFileMode = 0644;
// What a phone-book walk copies out, as the buffers of the phone-book functions take it.
constexpr size_t kCodeBuffer = 28;
constexpr size_t kPhoneBuffer = 80;
constexpr size_t kNameBuffer = 160;
// SiteInfo.dat addresses were typed in a 15-character field: 16 bytes hold any of them.
constexpr size_t kConvertedAddressBytes = 16;

std::filesystem::path AppPath(const char* relative) {
    return LocalFilePath(GetAppDirectory() + relative);
}

bool WriteWhole(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    // The error code only keeps create_directories from throwing; success is judged by the
    // replacement alone.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return plat::ReplaceFileContents(path, bytes, mode);
}

// Every blank out, also those inside the text.
std::string WithoutBlanks(const char* text) {
    std::string out(text);
    std::erase(out, ' ');
    return out;
}

} // namespace

// The length is bounded by size, so a field without a NUL gives exactly size bytes.
std::string CSiteListFile::TextOf(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

void CSiteListFile::SetText(char* field, size_t size, std::string_view text) {
    // Without this check size - 1 would wrap round to a huge number.
    if (size == 0)
        return;
    const size_t n = std::min(size - 1, text.size());
    if (n > 0)
        std::memcpy(field, text.data(), n);
    // Zeroes the rest of the field, at least one byte: 20 characters for a 16-byte field leave 15
    // copied and one NUL.
    std::memset(field + n, 0, size - n);
}

CSiteItem CSiteListFile::MakeGroup(std::string_view name) {
    CSiteItem item;
    // The entry's memory goes to the file as it is, so bytes that no field sets must be zero too
    // and not chance contents of the stack.
    std::memset(&item, 0, sizeof item);
    SetText(item.SiteInfo.szSiteName, sizeof item.SiteInfo.szSiteName, name);
    item.nKind = CSiteItem::kGroup;
    return item;
}

// Texts too long for their fields are cut by SetText without any sign to the caller.
CSiteItem CSiteListFile::MakeSite(std::string_view siteId, std::string_view name, std::string_view address,
                                  uint16_t port, uint16_t password) {
    CSiteItem item;
    std::memset(&item, 0, sizeof item);
    item.SiteInfo.wPort = port;
    item.SiteInfo.wPassword = password;
    SetText(item.SiteInfo.szAddress, sizeof item.SiteInfo.szAddress, address);
    SetText(item.SiteInfo.szSiteID, sizeof item.SiteInfo.szSiteID, siteId);
    SetText(item.SiteInfo.szSiteName, sizeof item.SiteInfo.szSiteName, name);
    item.nKind = CSiteItem::kSite;
    return item;
}

std::filesystem::path CSiteListFile::ListPath(int kind) {
    return AppPath(kind == kDialList ? kDialListFile : kLanListFile);
}

int CSiteListFile::ReadList(const std::filesystem::path& path, CSiteItemList& entries) {
    entries.clear();
    std::string bytes;
    // The remainder check refuses a damaged file as a whole: 200 bytes would be two entries of 96
    // and 8 bytes over, and none of them is taken.
    if (ReadFileBytes(path, kMaxEntries * sizeof(CSiteItem), bytes) != FileRead::kOk || bytes.empty() ||
        bytes.size() % sizeof(CSiteItem) != 0)
        return -1;
    entries.resize(bytes.size() / sizeof(CSiteItem));
    std::memcpy(entries.data(), bytes.data(), bytes.size());
    return 0;
}

int CSiteListFile::WriteList(const CSiteItemList& entries, int kind) {
    // The view borrows the vector's memory, which must stay unchanged until the write returns. An
    // empty list gives an empty file, which ReadList answers with -1.
    const std::string_view bytes(reinterpret_cast<const char*>(entries.data()),
                                 entries.size() * sizeof(CSiteItem));
    return WriteWhole(ListPath(kind), bytes, kPasswordFileMode) ? 0 : -1;
}

int CSiteListFile::WriteSiteInfoFile(const CSiteItemList& lanList) {
    std::string bytes;
    for (const CSiteItem& item : lanList)
        if (item.nKind == CSiteItem::kSite)
            bytes.append(reinterpret_cast<const char*>(&item.SiteInfo), sizeof item.SiteInfo);
    return WriteWhole(AppPath(kSiteInfoFile), bytes, kPasswordFileMode) ? 0 : -1;
}

int CSiteListFile::IsConverted() {
    // Only the first int32 counts; a longer file is read no further than that.
    const int fd = ::open(AppPath(kConvertedFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int32_t value = 0;
    size_t got = 0;
    // Collects the four bytes over several reads if need be. The end of the file or an error stops
    // the loop early, and the partly filled value is then not used.
    while (got < sizeof value) {
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(&value) + got, sizeof value - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got == sizeof value ? value : 0;
}

int CSiteListFile::ConvertSiteLists() {
    // A SiteInfo.dat that is empty or not a whole number of records counts as missing; one that
    // is there but cannot be read whole fails the conversion, to be tried at the next start.
    std::string bytes;
    switch (ReadFileBytes(AppPath(kSiteInfoFile), kMaxEntries * sizeof(CSiteInfo), bytes)) {
    case FileRead::kOk:
    case FileRead::kMissing:
        break;
    case FileRead::kTooLarge:
    case FileRead::kFailed:
        return -1;
    }
    // 184 bytes are two 92-byte records; 185 bytes leave one over, so the contents are discarded
    // and the LAN list gets the group alone.
    if (bytes.size() % sizeof(CSiteInfo) != 0)
        bytes.clear();

    // The group entry comes first because the sites that follow it in the list belong to it.
    CSiteItemList list{MakeGroup(kDefaultGroup)};
    for (size_t at = 0; at < bytes.size(); at += sizeof(CSiteInfo)) {
        CSiteInfo info;
        std::memcpy(&info, bytes.data() + at, sizeof info);
        // Empty texts give a zeroed entry with port and password set; the three texts are then
        // filled in from the old record.
        CSiteItem item = MakeSite({}, {}, {}, info.wPort, info.wPassword);
        // Text stops at the first NUL, so leftover bytes behind the old name are not carried over.
        SetText(item.SiteInfo.szSiteName, sizeof item.SiteInfo.szSiteName, Text(info.szSiteName));
        // Address and site ID are copied as bytes, including whatever stands behind their NUL.
        std::memcpy(item.SiteInfo.szAddress, info.szAddress, kConvertedAddressBytes);
        std::memcpy(item.SiteInfo.szSiteID, info.szSiteID, sizeof info.szSiteID);
        list.push_back(item);
    }
    if (WriteList(list, kLanList) != 0)
        return -1;

    // Reached only once the LAN list is written, so a failed list write leaves the flag as it was.
    // The phone book follows only when the flag could be written.
    const int32_t converted = 1;
    if (!WriteWhole(AppPath(kConvertedFile),
                    std::string_view(reinterpret_cast<const char*>(&converted), sizeof converted),
                    kFlagFileMode))
        return 0;
    return ConvertPhoneBook();
}

int CSiteListFile::ConvertPhoneBook() {
    ConInfoInit();
    ConInfoOpen();
    CSiteItemList list{MakeGroup(kDefaultGroup)};
    // The loop below handles a record before it asks for the next one, so an empty book has to be
    // kept out of it.
    if (ConInfoRecordCount() != 0) {
        ConInfoGoTop();
        do {
            char code[kCodeBuffer] = {};
            char phone[kPhoneBuffer] = {};
            char name[kNameBuffer] = {};
            int password = 0;
            // A record that cannot be read ends the walk; the sites gathered before it are still
            // written to the list.
            if (!ConInfoGetRecord(code, phone, name, &password))
                break;
            // The phone number goes into the address field, and the port is 0. The cast keeps the
            // low 16 bits of the password: 70000 would become 4464.
            list.push_back(MakeSite(WithoutBlanks(code), WithoutBlanks(name), WithoutBlanks(phone), 0,
                                    static_cast<uint16_t>(password)));
        } while (ConInfoSkip() == 0);
    }
    // Both ways out of the loop, and an empty book, come through here, so the phone book is closed
    // before the list is written.
    ConInfoClose();
    WriteList(list, kDialList);
    return 0;
}
