// Loads a box from whatever its two files hold, as the recorder and the store's readers do: read
// only, continued by a writer after its last sound frame (with the repair of a box that was not
// closed cleanly), or reused under its own number. The input is laid out as the readers' target
// lays out a box: a byte that picks the generation (4 modulo 5 the first, any other the second;
// its top bit reuses a second-generation box), the index file's length (4 bytes, little-endian),
// the index file and the data file. A second-generation box that a writer continues must take a
// frame after its last one and give that frame back as its last when it is read again.
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/BoxCore.h"
#include "platform/videodb/BoxManagerLocalWriteReader.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/VdbCodes.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;
using fuzz_support::WriteInput;

// The box path (without extension) the input's files are written at.
std::string BoxPath() {
    static const fs::path folder = [] {
        fs::path path = fuzz_support::FuzzFolder() / "box";
        std::error_code ec;
        fs::create_directories(path, ec);
        return path;
    }();
    return (folder / "00000001").string();
}

long FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<long>(std::min<uintmax_t>(size, 0x7FFFFFFF));
}

// A small key frame of camera 3 at the given day and hundredths.
void MakeFrame(CVFrame2& frame, uint32_t day, uint32_t hundredths) {
    std::vector<BYTE> video(64);
    for (size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<BYTE>(i * 7 + hundredths);
    CSIBoxIndex header;
    header.FrameID.Set(day, hundredths, 3);
    header.byFrameType = 1;
    header.byCodecType = 151;
    header.dwDataLen = static_cast<uint32_t>(8 + video.size());
    frame.Create(&header, nullptr, video.data(), static_cast<long>(video.size()), nullptr, 0);
}

void LoadSecondGeneration(const std::string& path, bool reuse) {
    // The headers a ring's writer hands over when it reuses the box: the box's own, under the next
    // number, with nothing committed.
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    bool readable = false;
    {
        CBoxManagerLocalWriteReader2 reader;
        if (reader.LoadBox(path.c_str(), vdb::kLoadRead, nullptr) == VDB_OK) {
            tagIDENTIFY id{};
            CSIBoxIndex last;
            Require(reader.GetFileHeader(&index, &frame) == VDB_OK);
            Require(reader.GetBoxID(&id) == VDB_OK);
            reader.GetLastIndex(&last);
            readable = true;
        }
    }
    if (reuse && !readable)
        return;
    const uint32_t next = index.dwHead[vdb::kIxBoxNumber] + 1;
    index.dwHead[vdb::kIxBoxNumber] = next;
    index.dwHead[vdb::kIxCount] = 0;
    frame.dwWords[vdb::kDwBoxNumber] = next;
    CBoxManagerWriter2 writer;
    if (writer.LoadBox(path.c_str(), FileSize(path + ".bix"), FileSize(path + ".box"),
                       reuse ? vdb::kLoadNew : vdb::kLoadContinue, reuse ? &index : nullptr,
                       reuse ? &frame : nullptr, nullptr) != VDB_OK)
        return;
    tagIDENTIFY id{};
    Require(writer.GetBoxID(&id) == VDB_OK);
    Require(!reuse || id.lBoxID == static_cast<int32_t>(next));
    CVTime lastTime;
    if (!reuse)
        writer.Recovery(&lastTime);
    // Whatever times the box holds, the frame written last is its last.
    CVFrame2 written;
    MakeFrame(written, 739000, 4320000);
    const long rc =
        writer.IsDataFull(static_cast<long>(written.GetIndex()->dwDataLen)) || writer.IsIndexFull()
            ? VDB_ERR_BOX_DATA_FULL
            : writer.Write(&written);
    Require(writer.CloseBox() == VDB_OK || rc != VDB_OK);
    if (rc != VDB_OK)
        return;
    CBoxManagerLocalWriteReader2 reader;
    Require(reader.LoadBox(path.c_str(), vdb::kLoadRead, nullptr) == VDB_OK);
    tagIDENTIFY again{};
    Require(reader.GetBoxID(&again) == VDB_OK && again.lBoxID == id.lBoxID);
    // A reused box's old records that happen to carry its new number would go on its chain: only a
    // continued box is held to its last frame.
    if (reuse)
        return;
    CSIBoxIndex last;
    Require(reader.GetLastIndex(&last) == VDB_OK);
    Require(std::memcmp(&last, written.GetIndex(), sizeof last) == 0);
}

void LoadFirstGeneration(const std::string& path) {
    {
        CBoxManagerLocalWriteReader reader;
        if (reader.LoadBox(path.c_str(), vdb::kLoadRead) == VDB_OK) {
            tagIDENTIFY id{};
            tagBOX_INDEX last;
            Require(reader.GetBoxID(&id) == VDB_OK);
            reader.GetLastIndex(&last);
        }
    }
    CBoxManagerWriter writer;
    if (writer.LoadBox(path.c_str(), FileSize(path + ".bix"), FileSize(path + ".box"), vdb::kLoadContinue,
                       nullptr, nullptr) != VDB_OK)
        return;
    long lastTime = 0;
    writer.Recovery(&lastTime);
    Require(writer.CloseBox() == VDB_OK);
    // What the repair left loads again.
    CBoxManagerLocalWriteReader reader;
    Require(reader.LoadBox(path.c_str(), vdb::kLoadRead) == VDB_OK);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const bool first = data[0] % 5 == 4;
    // Bit 7 of the choosing byte reuses a second-generation box instead of continuing it.
    const bool reuse = !first && (data[0] & 0x80) != 0;
    uint32_t indexLength;
    std::memcpy(&indexLength, data + 1, 4);
    const size_t n = std::min<size_t>(indexLength, size - 5);
    const std::string path = BoxPath();
    if (!WriteInput(path + ".bix", data + 5, n) || !WriteInput(path + ".box", data + 5 + n, size - 5 - n))
        return 0;
    if (first)
        LoadFirstGeneration(path);
    else
        LoadSecondGeneration(path, reuse);
    return 0;
}
