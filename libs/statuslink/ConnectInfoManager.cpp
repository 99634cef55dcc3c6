/*
 * Loads the site list by reading the whole file into memory as raw records; lookups and changes
 * then work on that copy by index.
 */
#include "libs/statuslink/ConnectInfoManager.h"

#include "platform/base/DriveMap.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>
#include <system_error>

int CConnectInfoManager::LoadConnectInfoForLan() {
    m_sites.clear();
    const std::filesystem::path file = plat::ToLocalPath("\\Data\\SiteInfo.dat");
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    const off_t length = lseek(fd, 0, SEEK_END);
    const size_t record = sizeof(CSiteInfo);
    // A failed lseek gives -1 and stops at the first test, before the cast could turn it into a
    // huge size.
    if (length > 0 && static_cast<size_t>(length) % record == 0 &&
        static_cast<size_t>(length) / record <= kMaxRecords && lseek(fd, 0, SEEK_SET) == 0) {
        // Filled aside and moved over only when complete, so a read that breaks off leaves the
        // list empty, not half loaded.
        std::vector<CSiteInfo> sites;
        try {
            sites.resize(static_cast<size_t>(length) / record);
        } catch (const std::bad_alloc&) {
            close(fd);
            return 0;
        }
        const size_t want = sites.size() * record;
        size_t done = 0;
        auto* bytes = reinterpret_cast<char*>(sites.data());
        while (done < want) {
            // read may deliver less than asked for, so the loop goes on from the bytes already
            // taken; 0 or an error ends it.
            const ssize_t got = read(fd, bytes + done, want - done);
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        if (done == want)
            m_sites = std::move(sites);
    }
    close(fd);
    return 0;
}

CSiteInfo* CConnectInfoManager::GetSiteInfo(int index) {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_sites[static_cast<size_t>(index)];
}

bool CConnectInfoManager::SetSiteInfo(int index, const CSiteInfo* info) {
    if (!info || index < 0 || index >= GetCount())
        return false;
    m_sites[static_cast<size_t>(index)] = *info;
    return true;
}
