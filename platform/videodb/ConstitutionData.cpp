#include "platform/videodb/ConstitutionData.h"

#include "platform/videodb/TotalIndexManager.h"
#include "platform/videodb/VdbCodes.h"

#include <cctype>

CConstitutionData::~CConstitutionData() = default;

long CConstitutionData::Open(const GUID* site, const char* /*name*/, const char* /*text*/, const char* folder,
                             CTotalIndexManager* index, long mode, long, long) {
    if (!folder)
        return VDB_ERR_BAD_ARGUMENT;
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

long CConstitutionData::GetSUID(GUID* site) const {
    if (!site)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_store.IsOpen())
        return VDB_ERR_NOT_OPEN;
    *site = m_store.Site();
    return VDB_OK;
}

long CConstitutionData::Close() {
    m_store.Close();
    return VDB_OK;
}

std::vector<tagBOX_INFORMATION> CConstitutionData::GetEntries() {
    m_store.Refresh();
    return m_store.Entries();
}
