/*
 * Reads files of fixed-size records into lists of check records. The public loaders choose a path
 * and a record size, and ReadRecords does the reading for each of them, starting from a record
 * prepared by InitCheckInfo. Records are appended, so a caller who wants a fresh list empties it
 * first. IsConvertedSiteList stands apart and reads a single number.
 */
#include "libs/statuslink/SiteAutoCheckInfoManager.h"

#include "libs/statuslink/LocalPath.h"
#include "libs/statuslink/Util.h"

#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

namespace {

constexpr int kLanList = 1;
constexpr int kDialUpList = 2;

// Reads whole records of recordSize bytes into fresh check records; keeps those that keepAll or
// whose kind is a site. false when the file cannot be opened.
bool ReadRecords(const std::string& path, size_t recordSize, bool keepAll, CSiteAutoCheckInfoList& list) {
    const std::filesystem::path file = osprane::LocalFilePath(path);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::error_code ec;
    const uintmax_t length = std::filesystem::file_size(file, ec);
    // The file did open, so an unknown size counts as success with nothing added.
    if (ec)
        return true;
    // The division drops an incomplete last record: 1000 bytes of 96-byte entries give 10 records,
    // and 40 bytes stay unread.
    const size_t count = std::min<uintmax_t>(length / recordSize, CSiteAutoCheckInfoManager::kMaxRecords);
    for (size_t i = 0; i < count; ++i) {
        CSiteAutoCheckInfo info;
        CSiteAutoCheckInfoManager::InitCheckInfo(&info);
        // A site list supplies only the first 96 of the 224 bytes. This works because SiteItem is
        // the first member; the rest keeps the values of InitCheckInfo, so the cameras stay at 4.
        in.read(reinterpret_cast<char*>(&info), static_cast<std::streamsize>(recordSize));
        if (in.gcount() == 0)
            break;
        if (keepAll || info.SiteItem.nKind == CSiteItem::kSite)
            list.push_back(info);
    }
    return true;
}

} // namespace

std::string CSiteAutoCheckInfoManager::DataFolder() {
    return CUtil::GetCenterInstalledPath() + (CUtil::IsMirenko() == 1 ? "\\SETUPD\\" : "\\data\\");
}

void CSiteAutoCheckInfoManager::InitCheckInfo(CSiteAutoCheckInfo* info) {
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    for (int32_t& state : info->nCameraState)
        state = 4;
}

int CSiteAutoCheckInfoManager::LoadToSiteInfo(CSiteAutoCheckInfoList* list, uint8_t kind,
                                              std::string_view fileName) {
    if (!list)
        return 0;
    std::string path;
    size_t recordSize;
    // A file name wins over kind, which is then not looked at.
    if (!fileName.empty()) {
        path = CUtil::GetCenterInstalledPath() + std::string(fileName);
        recordSize = sizeof(CSiteAutoCheckInfo);
    } else if (kind == kLanList || kind == kDialUpList) {
        path = DataFolder() + (kind == kLanList ? "LSiteCInfo.dat" : "PSiteCInfo.dat");
        recordSize = sizeof(CSiteItem);
    } else {
        return 0;
    }
    try {
        // Running out of memory gives 0, yet the records appended before that stay in the list.
        return ReadRecords(path, recordSize, false, *list) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CSiteAutoCheckInfoManager::IsConvertedSiteList() {
    std::ifstream in(osprane::LocalFilePath(DataFolder() + "cflist.dat"), std::ios::binary);
    int32_t value = 0;
    if (!in || !in.read(reinterpret_cast<char*>(&value), sizeof value))
        return 0;
    return value;
}

int CSiteAutoCheckInfoManager::GetLoadedCheckListFile(CSiteAutoCheckInfoList* list) {
    return LoadToSiteInfo(list, 0, CUtil::IsMirenko() == 1 ? "\\SETUPD\\CList.dat" : "\\data\\CList.dat");
}

void CSiteAutoCheckInfoManager::LoadToErrHistory(CSiteAutoCheckInfoList* list) {
    if (!list)
        return;
    try {
        ReadRecords(DataFolder() + "ErrHis.dat", sizeof(CSiteAutoCheckInfo), true, *list);
    } catch (const std::bad_alloc&) {
        // what was read so far stays in the list
    }
}
