// A box of a second-generation store: the .bix index file and the .box data file of one box
// path ("C:\vdb\<site>\00000001", without extension), with CSIhBoxFileIndex and CSIhBoxFileFrame
// headers. The base holds what the writer and the reader share (BoxManagerCommon.h); CreateBox
// makes the files of a new box. Formats in FORMAT.md.
#pragma once

#include "platform/storerecords/SIhBoxFileFrame.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/videodb/BoxManagerCommon.h"

static_assert(sizeof(CSIhBoxFileIndex) == 1116 && sizeof(CSIhBoxFileFrame) == 32);

class CBoxManagerBase2 : public vdb::BoxManagerCommon<CSIhBoxFileIndex, CSIhBoxFileFrame, vdb::kLayoutGen2> {
};
