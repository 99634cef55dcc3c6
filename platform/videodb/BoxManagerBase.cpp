/*
 * Puts the calls on one first-generation box over the vdb::BoxCore it holds. LoadCore keeps path,
 * sizes and mode before it loads, so OpenBox can load the same box again after CloseBox; while the
 * path is empty, OpenBox and GetIndexPath answer VDB_ERR_NOT_OPEN. CreateBox stands apart and
 * touches none of that state.
 */
#include "platform/videodb/BoxManagerBase.h"

#include "platform/videodb/VdbCodes.h"

#include <cstring>

// Headers pass between the core and these records as raw bytes, so a record of another size would
// no longer match the header image.
static_assert(sizeof(tagBOX_FILE_INDEXHDR) == 1076 && sizeof(tagBOX_FILE_FRAMEHDR) == 32);

CBoxManagerBase::CBoxManagerBase() : m_core(vdb::kLayoutGen1) {}

CBoxManagerBase::~CBoxManagerBase() {
    m_core.Close();
}

int CBoxManagerBase::IsOpen() {
    return m_core.IsOpen() ? 1 : 0;
}

long CBoxManagerBase::GetFileHeader(tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame) {
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (index) {
        const vdb::IndexHeader h = m_core.CurrentIndexHeader();
        std::memcpy(static_cast<void*>(index), h.Bytes(), sizeof(tagBOX_FILE_INDEXHDR));
    }
    if (frame) {
        const vdb::DataHeader d = m_core.CurrentDataHeader();
        std::memcpy(static_cast<void*>(frame), d.words, sizeof(tagBOX_FILE_FRAMEHDR));
    }
    return VDB_OK;
}

long CBoxManagerBase::GetBoxID(tagIDENTIFY* id) {
    if (!id)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    id->lBoxID = m_core.BoxNumber();
    return VDB_OK;
}

// Answers from the kept path, so it also works after CloseBox or a failed load.
long CBoxManagerBase::GetIndexPath(std::string* path) {
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    if (m_path.empty())
        return VDB_ERR_NOT_OPEN;
    *path = m_path + ".bix";
    return VDB_OK;
}

long CBoxManagerBase::OpenBox() {
    if (m_path.empty())
        return VDB_ERR_NOT_OPEN;
    if (m_core.IsOpen())
        return VDB_OK;
    // Every mode but kLoadRead becomes kLoadContinue: loading a box as new a second time would cut
    // off the frames written since.
    const long mode = m_nMode == vdb::kLoadRead ? vdb::kLoadRead : vdb::kLoadContinue;
    return m_core.Load(m_path, m_nIndexSize, m_nDataSize, mode, nullptr, nullptr);
}

long CBoxManagerBase::CloseBox() {
    return m_core.Close();
}

long CBoxManagerBase::Flush() {
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    // A box loaded for reading has nothing to write, which counts as success.
    return m_core.IsWritable() ? m_core.Flush() : VDB_OK;
}

long CBoxManagerBase::SetFileHeader(tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame, long flag) {
    return m_core.SetHeaders(reinterpret_cast<const uint8_t*>(index), frame ? frame->dwWords : nullptr,
                             flag != 0);
}

long CBoxManagerBase::CreateBox(const char* path, const GUID* site, long number, long indexSize,
                                long dataSize, tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame) {
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    vdb::IndexHeader ih(vdb::kLayoutGen1);
    vdb::DataHeader dh;
    const long rc =
        vdb::BoxCore::CreateFiles(vdb::kLayoutGen1, path, site, number, indexSize, dataSize, &ih, &dh);
    // The caller's records are filled only after this test, so a failure leaves them as they were.
    if (rc != VDB_OK)
        return rc;
    if (index)
        std::memcpy(static_cast<void*>(index), ih.Bytes(), sizeof(tagBOX_FILE_INDEXHDR));
    if (frame)
        std::memcpy(static_cast<void*>(frame), dh.words, sizeof(tagBOX_FILE_FRAMEHDR));
    return VDB_OK;
}

long CBoxManagerBase::LoadCore(const char* path, long indexSize, long dataSize, long mode,
                               const tagBOX_FILE_INDEXHDR* index, const tagBOX_FILE_FRAMEHDR* frame) {
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    // Kept before the load, so OpenBox can try again when Load fails.
    m_path = path;
    m_nIndexSize = indexSize;
    m_nDataSize = dataSize;
    m_nMode = mode;
    return m_core.Load(m_path, indexSize, dataSize, mode, reinterpret_cast<const uint8_t*>(index),
                       frame ? frame->dwWords : nullptr);
}
