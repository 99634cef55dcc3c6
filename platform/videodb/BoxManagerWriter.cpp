#include "platform/videodb/BoxManagerWriter.h"

#include "libs/videostore/VFrame.h"
#include "platform/videodb/BoxWrite.h"
#include "platform/videodb/VdbCodes.h"

long CBoxManagerWriter::LoadBox(const char* path, long indexSize, long dataSize, long mode,
                                tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame) {
    if (mode != vdb::kLoadNew && mode != vdb::kLoadContinue)
        return VDB_ERR_BAD_ARGUMENT;
    return LoadCore(path, indexSize, dataSize, mode, index, frame);
}

long CBoxManagerWriter::Write(CVFrame* frame) {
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

long CBoxManagerWriter::Write(tagFRAMEGROUP* group) {
    if (!group || !group->pHeader || group->lVideoLength < 0 || group->lTrailerLength < 0 ||
        group->lAudioLength < 0)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    vdb::FrameParts parts;
    parts.header = reinterpret_cast<const uint8_t*>(group->pHeader);
    parts.video = group->pVideo;
    parts.videoLength = static_cast<uint32_t>(group->lVideoLength);
    parts.trailer = group->pTrailer;
    parts.trailerLength = static_cast<uint32_t>(group->lTrailerLength);
    parts.audio = group->pAudio;
    parts.audioLength = static_cast<uint32_t>(group->lAudioLength);
    return vdb::WriteFrameParts(m_core, parts);
}

int CBoxManagerWriter::IsDataFull(long dataLength) {
    return m_core.IsDataFull(static_cast<uint64_t>(dataLength < 0 ? 0 : dataLength)) ? 1 : 0;
}

int CBoxManagerWriter::IsIndexFull() {
    return m_core.IsIndexFull() ? 1 : 0;
}

long CBoxManagerWriter::ReOpen() {
    return m_core.Reopen();
}

long CBoxManagerWriter::SeekEndPos() {
    return m_core.IsOpen() ? VDB_OK : VDB_ERR_NOT_OPEN;
}

long CBoxManagerWriter::MoveWriteIndexPosition() {
    return m_core.IsOpen() ? VDB_OK : VDB_ERR_NOT_OPEN;
}

long CBoxManagerWriter::Recovery(long* lastFrame) {
    uint32_t seconds = 0, hundredths = 0;
    bool repaired = false;
    const long rc = m_core.Recover(seconds, hundredths, repaired);
    if (lastFrame)
        *lastFrame = static_cast<long>(seconds);
    return rc == VDB_OK && repaired ? 1 : 0;
}

long CBoxManagerWriter::SetEmptyBox(long id) {
    return m_core.SetEmpty(static_cast<int32_t>(id));
}
