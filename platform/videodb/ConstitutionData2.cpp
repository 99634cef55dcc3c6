#include "platform/videodb/ConstitutionData2.h"

#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VdbCodes.h"

#include <cctype>

CConstitutionData2::~CConstitutionData2() = default;

long CConstitutionData2::Open(const GUID* site, const char* /*name*/, const char* /*text*/,
                              const char* folder, CTotalIndexManager2* index, long mode,
                              CVIFManager* siteInfo, long, long) {
    if (!folder)
        return VDB_ERR_BAD_ARGUMENT;
    m_pSite = siteInfo;
    vdb::BoxListStore::RemovedBox removed;
    if (index) {
        removed = [index](const std::string& drive, int32_t number) {
            tagIDENTIFY box{number};
            const long driveNumber =
                drive.empty() ? vdb::kDriveAll : std::tolower(static_cast<unsigned char>(drive[0])) - 'a';
            index->RemoveIndex(driveNumber, &box, 1);
        };
    }
    return m_store.Open(site, folder, mode == 2, std::move(removed));
}

long CConstitutionData2::GetSUID(GUID* site) const {
    if (!site)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_store.IsOpen())
        return VDB_ERR_NOT_OPEN;
    *site = m_store.Site();
    return VDB_OK;
}

long CConstitutionData2::Close() {
    m_store.Close();
    return VDB_OK;
}

std::vector<tagBOX_INFORMATION> CConstitutionData2::GetEntries() {
    m_store.Refresh();
    return m_store.Entries();
}
