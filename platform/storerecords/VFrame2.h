// A second-generation frame: one buffer holding the 60-byte CSIBoxIndex header, optional block
// data, the video part (length word, bytes) and the audio part (length word, bytes). The
// container owns its buffer, except one it borrows; an adopted buffer must come from new BYTE[]
// because the container frees it with delete[]. Bytes from outside go through CheckFrameBuffer
// (FrameCheck.h) first; the accessors still never answer a part that does not lie inside the
// buffer.
#pragma once

#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/StoreRecords.h"

#include <cstddef>
#include <cstdint>

class CVFrame;
class CVIFManager;

class CVFrame2 {
public:
    CVFrame2() = default;
    ~CVFrame2();
    CVFrame2(const CVFrame2&) = delete;
    CVFrame2& operator=(const CVFrame2&) = delete;

    int Destroy();
    // Builds a frame from its parts. The header's data length must count them (block data when
    // given, 4 + video, 4 + audio); 1003 (frame left empty) when it is shorter or, with the block
    // flag, the block-size index lies outside its table (without the flag the index is not read).
    // Without block data the header's block flag is cleared in the frame and the bytes its data
    // length still counts stay zero. 1 on success.
    int Create(const CSIBoxIndex* header, const BYTE* blockData, const BYTE* video, long videoLength,
               const BYTE* audio, long audioLength);
    // A header and its data part (data-length bytes, or zeros when data is null). 1, or 1003.
    int Create(const CSIBoxIndex* header, const BYTE* data);
    // copy non-zero: the frame copies length bytes; zero: it adopts the buffer. 1, or 1003.
    int Create(BYTE* buffer, long length, int copy);
    // The frame reads and writes length bytes of buffer in place and never frees them: the buffer
    // must outlive the frame, or its next Create or Destroy. 1, or 1003.
    int Borrow(BYTE* buffer, long length);

    // The header; null for an empty frame or one shorter than a header.
    CSIBoxIndex* GetIndex();
    const CSIBoxIndex* GetIndex() const;
    // Each answers 1 and sets the pointer (null when the part is empty or does not fit the
    // buffer) and the length (0 then).
    int GetImgData(BYTE** data, long* length);
    // The video bytes; the length leaves out a watermark trailer.
    int GetVideoBuffer(BYTE** data, long* length);
    int GetAudioBuffer(BYTE** data, long* length);
    // Everything after the header: block data, video and audio parts with their length words.
    int GetFrameBuffer(BYTE** data, long* length);
    int GetBuffer(BYTE** data, long* length);

    // Fills target with the first-generation frame source in the second generation, times moved
    // through the site's GMT difference. 1; a source whose bytes fail CheckFrameBuffer gives that
    // code and leaves target empty; 1003 for a missing argument.
    static int Convert(CVFrame* source, CVFrame2* target, const CVIFManager* site);
    // Nothing in the system goes down a generation with whole frames; answers 1, changes nothing.
    static int ConvertDown(CVFrame* source, CVFrame2* target, const CVIFManager* site);

    static long GetVersion() { return VF_VERSION_2; }

private:
    static long GetHeaderSize() { return 60; }
    static long GetSize(const CSIBoxIndex* header) {
        return header ? 60 + static_cast<long>(header->dwDataLen) : 60;
    }
    // Bytes of the frame that its header covers and the buffer holds.
    size_t FrameLimit() const;

    BYTE* m_pBuffer = nullptr;
    size_t m_nSize = 0;   // bytes held, so that no accessor reads past them
    bool m_bOwned = true; // the buffer is freed with the frame (not a borrowed one)
};
