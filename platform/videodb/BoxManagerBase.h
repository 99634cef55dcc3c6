// A box of a first-generation store: the .bix index file and the .box data file of one box
// path ("C:\vdb\<site>\00000001", without extension), with tagBOX_FILE_INDEXHDR and
// tagBOX_FILE_FRAMEHDR headers. The base holds what the writer and the reader share
// (BoxManagerCommon.h); CreateBox makes the files of a new box. Formats in FORMAT.md.
#pragma once

#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/BoxManagerCommon.h"

static_assert(sizeof(tagBOX_FILE_INDEXHDR) == 1076 && sizeof(tagBOX_FILE_FRAMEHDR) == 32);

class CBoxManagerBase
    : public vdb::BoxManagerCommon<tagBOX_FILE_INDEXHDR, tagBOX_FILE_FRAMEHDR, vdb::kLayoutGen1> {};
