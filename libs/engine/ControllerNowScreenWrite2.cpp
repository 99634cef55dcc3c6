/*
 * Stores frames that arrive already encoded: Create opens the index and box list of a folder and
 * starts a writer on them, SetFrame passes a frame to that writer, and Destroy takes all three
 * down. Once a call has returned, the three objects exist together or not at all, so a missing
 * writer means that no store is open. m_Lock guards them, and both Create and SetFrame hold it
 * while they call the writer.
 */
#include "libs/engine/ControllerNowScreenWrite2.h"

#include "libs/engine/VThreadWriteManager2.h"
#include "libs/engine/WriteCodes.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"

#include <mutex>
#include <string>

namespace {

constexpr int kBoxListOpenMode = 2; // a store that grows box by box starts without a list

} // namespace

CControllerNowScreenWrite2::CControllerNowScreenWrite2() = default;

CControllerNowScreenWrite2::~CControllerNowScreenWrite2() {
    DestroyStore();
}

void CControllerNowScreenWrite2::DestroyStore() {
    std::lock_guard lock(m_Lock);
    // The writer first: its thread uses the box list and the index until it has ended.
    m_pWriter.reset();
    m_pBoxList.reset();
    m_pIndex.reset();
}

long CControllerNowScreenWrite2::Destroy() {
    DestroyStore();
    return WR_OK;
}

long CControllerNowScreenWrite2::Create(const char* folder, GUID* site, long boxIndexSize, long boxDataSize,
                                        unsigned long reserveMB, CVIFManager* siteInfo) {
    // Destroy takes m_Lock itself, so it runs before the lock is taken here. It also precedes the
    // argument check: an empty folder name still closes the store that was open.
    Destroy();
    if (!folder || !*folder)
        return WR_ERR_BAD_ARGUMENT;
    std::lock_guard lock(m_Lock);
    m_pBoxList = std::make_unique<CConstitutionData2>();
    m_pIndex = std::make_unique<CTotalIndexManager2>(siteInfo);
    if (!CVUtil::IsDirectory(folder))
        CVUtil::MakeDirectory(folder);
    // The case-insensitive lookup finds the index whichever way its name was first spelt.
    const std::string timeFile = vdb::JoinPath(folder, "time.inx");
    // The index files are made only when time.inx is absent, so reopening a folder keeps the index
    // it already holds.
    if (!CVUtil::IsFile(timeFile.c_str()))
        CIndexManager2::Create(vdb::JoinPath(folder, "").c_str(), site, 1, kIndexSizeTime, kIndexSizeOther,
                               -1);
    long rc = m_pBoxList->Open(site, "", "", folder, m_pIndex.get(), kBoxListOpenMode, siteInfo, 0, 0);
    if (rc == VDB_OK) {
        m_pWriter = std::make_unique<CVThreadWriteManager2>();
        rc = m_pWriter->Create(m_pBoxList.get(), m_pIndex.get(), boxIndexSize, boxDataSize, kWriterOptions,
                               reserveMB << 20, siteInfo);
    }
    if (rc != WR_OK) {
        m_pWriter.reset();
        m_pBoxList.reset();
        m_pIndex.reset();
    }
    return rc;
}

long CControllerNowScreenWrite2::SetFrame(CVFrame2* frame, int release) {
    std::lock_guard lock(m_Lock);
    if (!m_pWriter)
        return WR_ERR_NO_WRITER;
    const long rc = m_pWriter->PutFrame(frame);
    if (release && frame) {
        frame->Destroy();
        delete frame;
    }
    return rc;
}
