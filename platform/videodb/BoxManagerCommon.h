// What the box managers of both generations share: one box's .bix index file and .box data file
// behind vdb::BoxCore, loaded by path ("C:\vdb\<site>\00000001", without extension), with the
// headers handed out in the generation's own records (IndexT, FrameT). CBoxManagerBase and
// CBoxManagerBase2 are this class with their records; CreateBox makes the files of a new box.
// Formats in FORMAT.md.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/videodb/BoxCore.h"
#include "platform/videodb/BoxWrite.h"
#include "platform/videodb/Identify.h"
#include "platform/videodb/VdbCodes.h"

#include <cstring>
#include <string>

namespace vdb {

template <typename IndexT, typename FrameT, const FrameLayout& Layout> class BoxManagerCommon {
public:
    BoxManagerCommon() : m_core(Layout) {}
    BoxManagerCommon(const BoxManagerCommon&) = delete;
    BoxManagerCommon& operator=(const BoxManagerCommon&) = delete;
    // Closes the box (a writer's box is committed and marked closed).
    virtual ~BoxManagerCommon() { m_core.Close(); }

    virtual int IsOpen() { return m_core.IsOpen() ? 1 : 0; }
    // Copies the headers as they stand (either pointer may be null). 1004 without a box.
    virtual long GetFileHeader(IndexT* index, FrameT* frame) {
        if (!m_core.IsOpen())
            return VDB_ERR_NOT_OPEN;
        if (index) {
            const IndexHeader h = m_core.CurrentIndexHeader();
            std::memcpy(static_cast<void*>(index), h.Bytes(), sizeof(IndexT));
        }
        if (frame) {
            const DataHeader d = m_core.CurrentDataHeader();
            std::memcpy(static_cast<void*>(frame), d.words, sizeof(FrameT));
        }
        return VDB_OK;
    }
    // lBoxID = the box number. 1004 without a box.
    virtual long GetBoxID(tagIDENTIFY* id) {
        if (!id)
            return VDB_ERR_BAD_ARGUMENT;
        if (!m_core.IsOpen())
            return VDB_ERR_NOT_OPEN;
        id->lBoxID = m_core.BoxNumber();
        return VDB_OK;
    }
    // The index file's path in the form the box was loaded with ("...\00000001.bix").
    virtual long GetIndexPath(std::string* path) {
        if (!path)
            return VDB_ERR_BAD_ARGUMENT;
        if (m_path.empty())
            return VDB_ERR_NOT_OPEN;
        *path = m_path + ".bix";
        return VDB_OK;
    }
    // Opens the box last loaded again (a writer continues after its last frame).
    virtual long OpenBox() {
        if (m_path.empty())
            return VDB_ERR_NOT_OPEN;
        if (m_core.IsOpen())
            return VDB_OK;
        const long mode = m_nMode == kLoadRead ? kLoadRead : kLoadContinue;
        return m_core.Load(m_path, m_nIndexSize, m_nDataSize, mode, nullptr, nullptr);
    }
    virtual long CloseBox() { return m_core.Close(); }
    // Everything written reaches the disk now, and the header counts it.
    virtual long Flush() {
        if (!m_core.IsOpen())
            return VDB_ERR_NOT_OPEN;
        return m_core.IsWritable() ? m_core.Flush() : VDB_OK;
    }
    // Takes the box number and site of the headers given (either may be null) and writes the
    // headers; flag non-zero commits every frame written so far: they are synced on a thread of
    // the box's own and counted in the header as soon as that is done, so the caller never
    // waits for the disk.
    virtual long SetFileHeader(IndexT* index, FrameT* frame, long flag) {
        return m_core.SetHeaders(reinterpret_cast<const uint8_t*>(index), frame ? frame->dwWords : nullptr,
                                 flag != 0);
    }

    // Makes the two files of a new box of indexSize and dataSize bytes with the box number and
    // site; the headers written are copied out when asked for.
    static long CreateBox(const char* path, const GUID* site, long number, long indexSize, long dataSize,
                          IndexT* index, FrameT* frame) {
        if (!path)
            return VDB_ERR_BAD_ARGUMENT;
        IndexHeader ih(Layout);
        DataHeader dh;
        const long rc = BoxCore::CreateFiles(Layout, path, site, number, indexSize, dataSize, &ih, &dh);
        if (rc != VDB_OK)
            return rc;
        if (index)
            std::memcpy(static_cast<void*>(index), ih.Bytes(), sizeof(IndexT));
        if (frame)
            std::memcpy(static_cast<void*>(frame), dh.words, sizeof(FrameT));
        return VDB_OK;
    }

protected:
    long LoadCore(const char* path, long indexSize, long dataSize, long mode, const IndexT* index,
                  const FrameT* frame) {
        if (!path)
            return VDB_ERR_BAD_ARGUMENT;
        m_path = path;
        m_nIndexSize = indexSize;
        m_nDataSize = dataSize;
        m_nMode = mode;
        return m_core.Load(m_path, indexSize, dataSize, mode, reinterpret_cast<const uint8_t*>(index),
                           frame ? frame->dwWords : nullptr);
    }
    // Loads the box read-only (mode must be kLoadRead), as the readers of a box's last frame do.
    long LoadForReading(const char* path, long mode) {
        if (mode != kLoadRead)
            return VDB_ERR_BAD_ARGUMENT;
        return LoadCore(path, 0, 0, mode, nullptr, nullptr);
    }
    // The index header of the box's last sound frame in the generation's record; 2405 when the
    // box holds none.
    template <typename LastT> long CopyLastIndex(LastT* index) const {
        static_assert(sizeof(LastT) <= sizeof(tagVDB_INDEX_RECORD::byHeader));
        if (!index)
            return VDB_ERR_BAD_ARGUMENT;
        if (!m_core.IsOpen())
            return VDB_ERR_NOT_OPEN;
        tagVDB_INDEX_RECORD record;
        if (!m_core.LastRecord(record))
            return VDB_ERR_NONE;
        std::memcpy(static_cast<void*>(index), record.byHeader, sizeof(LastT));
        return VDB_OK;
    }

    BoxCore m_core;
    std::string m_path;
    long m_nIndexSize = 0;
    long m_nDataSize = 0;
    long m_nMode = 0; // the mode the box was loaded with
};

// The writer calls both generations share, over their box manager Base. Frames come whole
// (FrameT: CVFrame or CVFrame2) or in parts (each writer's grouped Write).
template <typename Base> class BoxWriterCommon : public Base {
public:
    // Non-zero when a frame of dataLength data bytes (the header's data length) does not fit.
    int IsDataFull(long dataLength) {
        return this->m_core.IsDataFull(static_cast<uint64_t>(dataLength < 0 ? 0 : dataLength)) ? 1 : 0;
    }
    int IsIndexFull() { return this->m_core.IsIndexFull() ? 1 : 0; }
    // Writes the gathered index records and takes in a finished commit, without waiting for one
    // that is still syncing; the files stay open.
    long ReOpen() { return this->m_core.Reopen(); }
    // Writing always continues at the end of the sound frames; both answer 0.
    long SeekEndPos() { return this->m_core.IsOpen() ? VDB_OK : VDB_ERR_NOT_OPEN; }
    long MoveWriteIndexPosition() { return this->m_core.IsOpen() ? VDB_OK : VDB_ERR_NOT_OPEN; }
    // Empties the box and gives it the number id (negative: an empty box).
    long SetEmptyBox(long id) { return this->m_core.SetEmpty(static_cast<int32_t>(id)); }

    // Memory tracking of the maker's engine; nothing to set up here.
    static void InitMemDebug() {}

protected:
    // A whole frame's bytes (CVFrame or CVFrame2); only those its header covers are written.
    template <typename FrameT> long WriteWhole(FrameT* frame) {
        if (!frame)
            return VDB_ERR_BAD_ARGUMENT;
        if (!this->m_core.IsOpen())
            return VDB_ERR_NOT_OPEN;
        BYTE* bytes = nullptr;
        long length = 0;
        frame->GetBuffer(&bytes, &length);
        if (!bytes || length <= 0)
            return VDB_ERR_FRAME;
        return WriteFrameBytes(this->m_core, bytes, static_cast<size_t>(length));
    }
    // A frame in parts (tagFRAMEGROUP or tagFRAMEGROUP2); a second-generation group adds the
    // image block its header announces.
    template <typename GroupT> long WriteGroup(GroupT* group) {
        if (!group || !group->pHeader || group->lVideoLength < 0 || group->lTrailerLength < 0 ||
            group->lAudioLength < 0)
            return VDB_ERR_BAD_ARGUMENT;
        if (!this->m_core.IsOpen())
            return VDB_ERR_NOT_OPEN;
        FrameParts parts;
        parts.header = reinterpret_cast<const uint8_t*>(group->pHeader);
        if constexpr (requires { group->pImageBlock; }) {
            parts.block = group->pImageBlock;
            parts.blockLength = static_cast<uint32_t>(group->pHeader->GetImgDataSize());
        }
        parts.video = group->pVideo;
        parts.videoLength = static_cast<uint32_t>(group->lVideoLength);
        parts.trailer = group->pTrailer;
        parts.trailerLength = static_cast<uint32_t>(group->lTrailerLength);
        parts.audio = group->pAudio;
        parts.audioLength = static_cast<uint32_t>(group->lAudioLength);
        return WriteFrameParts(this->m_core, parts);
    }
    // Recover with the last sound frame's time words (0, 0 when none); non-zero when it repaired.
    long RecoverBox(uint32_t& hi, uint32_t& lo) {
        bool repaired = false;
        const long rc = this->m_core.Recover(hi, lo, repaired);
        return rc == VDB_OK && repaired ? 1 : 0;
    }
};

} // namespace vdb
