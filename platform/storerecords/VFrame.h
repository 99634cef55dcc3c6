// A first-generation frame: one buffer holding the 40-byte tagBOX_INDEX header, the video part
// (length word, bytes) and the audio part (length word, bytes). The container owns its buffer;
// an adopted buffer must come from new BYTE[] because the container frees it with delete[].
// Bytes from outside go through CheckFrameBuffer (FrameCheck.h) first; the accessors still never
// answer a part that does not lie inside the buffer.
#pragma once

#include "platform/storerecords/StoreRecords.h"

#include <cstdint>

class CVFrame {
public:
    CVFrame() = default;
    CVFrame(const CVFrame&) = delete;
    CVFrame& operator=(const CVFrame&) = delete;

    // Header size plus the data length of that header.
    virtual long GetSize(const tagBOX_INDEX* header) const;
    virtual long GetHeaderSize() const { return 40; }
    // Flags word of the buffer's header (0 without a header).
    virtual uint32_t GetStatusFlag() const;
    virtual ~CVFrame();
    virtual long GetVersion() const { return VF_VERSION_1; }

    void Clear();
    // copy non-zero: the container copies length bytes; zero: it adopts the buffer. 1, or 1003
    // for a null buffer or a negative length.
    long SetBuffer(BYTE* buffer, long length, int copy);
    // As above with the length that the buffer's own header gives (40 + data length); only for
    // buffers already known to hold that many bytes.
    long SetBuffer(BYTE* buffer, int copy);
    // A zeroed buffer for a header and n data bytes, filled later by SetIndex and SetData.
    long Create(long n);
    // A zeroed buffer for video length V and audio length A with both length words written.
    long Create(long videoLength, long audioLength);

    long SetIndex(const tagBOX_INDEX* header);
    // Copy length bytes into the video (audio) part, position bytes after its length word; 1003
    // (nothing copied) when that would leave the part.
    long SetVideoData(long position, const BYTE* bytes, long length);
    long SetAudioData(long position, const BYTE* bytes, long length);
    // Copies the whole data part (total - 40 bytes) and finds the audio part again.
    long SetData(const BYTE* bytes);
    // Finds the audio part from the video length word.
    long UpdateData();

    // The video bytes; the length leaves out a watermark trailer. Null when the part does not fit.
    BYTE* GetVideoData(long* length);
    BYTE* GetAudioData(long* length);
    tagBOX_INDEX* GetIndex();
    long GetBuffer(BYTE** buffer, long* length);
    long GetDataSize() const;
    // The video length word (start of the data part).
    BYTE* GetData();
    // Forgets the buffer without freeing it: the caller takes it back.
    long SetBufferNull();

private:
    uint32_t ReadWordAt(uint32_t offset) const;

    uint32_t m_nAudioOffset = 0; // offset of the audio length word
    uint32_t m_nVideoOffset = 0; // offset of the video length word (the header size)
    uint32_t m_nTotalSize = 0;   // bytes in the buffer
    BYTE* m_pBuffer = nullptr;
};
