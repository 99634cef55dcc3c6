/*
 * Puts the calls on one second-generation box over its vdb::BoxCore, with the 1116-byte index
 * record in place of the first generation's 1076. The load arguments stay in the members after the
 * box is closed, and OpenBox depends on them. A call that needs an open box asks the core first
 * and answers VDB_ERR_NOT_OPEN without one.
 */
#include "platform/videodb/BoxManagerBase2.h"

#include "platform/videodb/VdbCodes.h"

#include <cstring>

static_assert(sizeof(CSIhBoxFileIndex) == 1116 && sizeof(CSIhBoxFileFrame) == 32);

// The layout must be the one CSIhBoxFileIndex belongs to, since GetFileHeader copies that record's
// full size out of the core's header.
CBoxManagerBase2::CBoxManagerBase2() : m_core(vdb::kLayoutGen2) {}

CBoxManagerBase2::~CBoxManagerBase2() {
    m_core.Close();
}

int CBoxManagerBase2::IsOpen() {
    return m_core.IsOpen() ? 1 : 0;
}

long CBoxManagerBase2::GetFileHeader(CSIhBoxFileIndex* index, CSIhBoxFileFrame* frame) {
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (index) {
        const vdb::IndexHeader h = m_core.CurrentIndexHeader();
        std::memcpy(static_cast<void*>(index), h.Bytes(), sizeof(CSIhBoxFileIndex));
    }
    if (frame) {
        const vdb::DataHeader d = m_core.CurrentDataHeader();
        std::memcpy(static_cast<void*>(frame), d.words, sizeof(CSIhBoxFileFrame));
    }
    return VDB_OK;
}

long CBoxManagerBase2::GetBoxID(tagIDENTIFY* id) {
    // The argument is tested before the box, so a null pointer answers VDB_ERR_BAD_ARGUMENT even
    // when no box is open.
    if (!id)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    id->lBoxID = m_core.BoxNumber();
    return VDB_OK;
}

long CBoxManagerBase2::GetIndexPath(std::string* path) {
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    if (m_path.empty())
        return VDB_ERR_NOT_OPEN;
    *path = m_path + ".bix";
    return VDB_OK;
}

long CBoxManagerBase2::OpenBox() {
    if (m_path.empty())
        return VDB_ERR_NOT_OPEN;
    // An open box stays as it is; this is success, not a second load.
    if (m_core.IsOpen())
        return VDB_OK;
    const long mode = m_nMode == vdb::kLoadRead ? vdb::kLoadRead : vdb::kLoadContinue;
    // No headers are given here, unlike in LoadCore, where the caller may supply them.
    return m_core.Load(m_path, m_nIndexSize, m_nDataSize, mode, nullptr, nullptr);
}

long CBoxManagerBase2::CloseBox() {
    return m_core.Close();
}

long CBoxManagerBase2::Flush() {
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    return m_core.IsWritable() ? m_core.Flush() : VDB_OK;
}

long CBoxManagerBase2::SetFileHeader(CSIhBoxFileIndex* index, CSIhBoxFileFrame* frame, long flag) {
    // A null index stays null through the cast, but frame needs its own test because dwWords is
    // reached through it.
    return m_core.SetHeaders(reinterpret_cast<const uint8_t*>(index), frame ? frame->dwWords : nullptr,
                             flag != 0);
}

long CBoxManagerBase2::CreateBox(const char* path, const GUID* site, long number, long indexSize,
                                 long dataSize, CSIhBoxFileIndex* index, CSIhBoxFileFrame* frame) {
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    vdb::IndexHeader ih(vdb::kLayoutGen2);
    vdb::DataHeader dh;
    const long rc =
        vdb::BoxCore::CreateFiles(vdb::kLayoutGen2, path, site, number, indexSize, dataSize, &ih, &dh);
    if (rc != VDB_OK)
        return rc;
    if (index)
        std::memcpy(static_cast<void*>(index), ih.Bytes(), sizeof(CSIhBoxFileIndex));
    if (frame)
        std::memcpy(static_cast<void*>(frame), dh.words, sizeof(CSIhBoxFileFrame));
    return VDB_OK;
}

long CBoxManagerBase2::LoadCore(const char* path, long indexSize, long dataSize, long mode,
                                const CSIhBoxFileIndex* index, const CSIhBoxFileFrame* frame) {
    // A null path is refused before any member changes, so the box loaded earlier can still be
    // reopened.
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    m_path = path;
    m_nIndexSize = indexSize;
    m_nDataSize = dataSize;
    m_nMode = mode;
    return m_core.Load(m_path, indexSize, dataSize, mode, reinterpret_cast<const uint8_t*>(index),
                       frame ? frame->dwWords : nullptr);
}
