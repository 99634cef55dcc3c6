#include "platform/videodb/BoxManagerWriter2.h"

#include "libs/videostore/SIBoxIndex.h"
#include "libs/videostore/VFrame2.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/BoxWrite.h"
#include "platform/videodb/VdbCodes.h"

long CBoxManagerWriter2::LoadBox(const char* path, long indexSize, long dataSize, long mode,
                                 CSIhBoxFileIndex* index, CSIhBoxFileFrame* frame, CVIFManager* /*site*/) {
    if (mode != vdb::kLoadNew && mode != vdb::kLoadContinue)
        return VDB_ERR_BAD_ARGUMENT;
    return LoadCore(path, indexSize, dataSize, mode, index, frame);
}

long CBoxManagerWriter2::Write(CVFrame2* frame) {
    if (!frame)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    BYTE* bytes = nullptr;
    long length = 0;
    frame->GetBuffer(&bytes, &length);
    if (!bytes || length <= 0)
        return VDB_ERR_FRAME;
    return vdb::WriteFrameBytes(m_core, bytes, static_cast<size_t>(length));
}

long CBoxManagerWriter2::Write(tagFRAMEGROUP2* group) {
    if (!group || !group->pHeader || group->lVideoLength < 0 || group->lTrailerLength < 0 ||
        group->lAudioLength < 0)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    vdb::FrameParts parts;
    parts.header = reinterpret_cast<const uint8_t*>(group->pHeader);
    parts.block = group->pImageBlock;
    parts.blockLength = static_cast<uint32_t>(group->pHeader->GetImgDataSize());
    parts.video = group->pVideo;
    parts.videoLength = static_cast<uint32_t>(group->lVideoLength);
    parts.trailer = group->pTrailer;
    parts.trailerLength = static_cast<uint32_t>(group->lTrailerLength);
    parts.audio = group->pAudio;
    parts.audioLength = static_cast<uint32_t>(group->lAudioLength);
    return vdb::WriteFrameParts(m_core, parts);
}

int CBoxManagerWriter2::IsDataFull(long dataLength) {
    return m_core.IsDataFull(static_cast<uint64_t>(dataLength < 0 ? 0 : dataLength)) ? 1 : 0;
}

int CBoxManagerWriter2::IsIndexFull() {
    return m_core.IsIndexFull() ? 1 : 0;
}

long CBoxManagerWriter2::ReOpen() {
    return m_core.Reopen();
}

long CBoxManagerWriter2::SeekEndPos() {
    return m_core.IsOpen() ? VDB_OK : VDB_ERR_NOT_OPEN;
}

long CBoxManagerWriter2::MoveWriteIndexPosition() {
    return m_core.IsOpen() ? VDB_OK : VDB_ERR_NOT_OPEN;
}

long CBoxManagerWriter2::Recovery(CVTime* lastFrame) {
    uint32_t day = 0, cspd = 0;
    bool repaired = false;
    const long rc = m_core.Recover(day, cspd, repaired);
    if (lastFrame)
        *lastFrame = CVTime(static_cast<int32_t>(day), static_cast<int32_t>(cspd));
    return rc == VDB_OK && repaired ? 1 : 0;
}

long CBoxManagerWriter2::SetEmptyBox(long id) {
    return m_core.SetEmpty(static_cast<int32_t>(id));
}
