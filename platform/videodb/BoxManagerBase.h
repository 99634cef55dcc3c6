// A box of a first-generation store: the .bix index file and the .box data file of one box
// path ("C:\vdb\<site>\00000001", without extension). The base holds what the writer and the
// reader share; CreateBox makes the files of a new box. Formats in FORMAT.md.
#pragma once

#include "libs/videostore/StoreRecords.h"
#include "platform/base/WinTypes.h"
#include "platform/videodb/BoxCore.h"
#include "platform/videodb/Identify.h"

#include <string>

class CBoxManagerBase {
public:
    CBoxManagerBase();
    CBoxManagerBase(const CBoxManagerBase&) = delete;
    CBoxManagerBase& operator=(const CBoxManagerBase&) = delete;
    // Closes the box (a writer's box is committed and marked closed).
    virtual ~CBoxManagerBase();

    virtual int IsOpen();
    // Copies the headers as they stand (either pointer may be null). 1004 without a box.
    virtual long GetFileHeader(tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame);
    // lBoxID = the box number. 1004 without a box.
    virtual long GetBoxID(tagIDENTIFY* id);
    // The index file's path in the form the box was loaded with ("...\00000001.bix").
    virtual long GetIndexPath(std::string* path);
    // Opens the box last loaded again (a writer continues after its last frame).
    virtual long OpenBox();
    virtual long CloseBox();
    // Everything written reaches the disk now, and the header counts it.
    virtual long Flush();
    // Takes the box number and site of the headers given (either may be null) and writes the
    // headers; flag non-zero commits every frame written so far: they are synced on a thread of
    // the box's own and counted in the header as soon as that is done, so the caller never
    // waits for the disk.
    virtual long SetFileHeader(tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame, long flag);

    // Makes the two files of a new box of indexSize and dataSize bytes with the box number and
    // site; the headers written are copied out when asked for.
    static long CreateBox(const char* path, const GUID* site, long number, long indexSize, long dataSize,
                          tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame);

protected:
    long LoadCore(const char* path, long indexSize, long dataSize, long mode,
                  const tagBOX_FILE_INDEXHDR* index, const tagBOX_FILE_FRAMEHDR* frame);

    vdb::BoxCore m_core;
    std::string m_path;
    long m_nIndexSize = 0;
    long m_nDataSize = 0;
    long m_nMode = 0; // the mode the box was loaded with
};
