/*
 * Maps the compressor names that operators choose to libavcodec encoders and tests whether an
 * encoder can really be opened on this machine. Lookups scan one constant table and hand out
 * pointers into it, so a row stays valid for the life of the program and is not freed by the
 * caller. The offered list is made by running each row through a name filter and then a trial
 * opening, so it can differ from one libavcodec build to another.
 */
#include "platform/media/CompressorTable.h"

#include "platform/base/FileLookup.h"
#include "platform/media/AvLog.h"

#include <array>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace plat::media {
namespace {

// The first character lands in the lowest byte, so the code reads in order in a little-endian
// file: 'MSVC' gives 0x4356534D. The cast through uint8_t keeps a negative char from spreading its
// sign into the higher bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// Names as the compressors of the recorders' and stations' machines called themselves.
constexpr CompressorEntry kCompressors[] = {
    {"Microsoft Video 1", "msvideo1", FourCC('M', 'S', 'V', 'C')},
    {"Microsoft MPEG-4 Video Codec V2", "msmpeg4v2", FourCC('M', 'P', '4', '2')},
    {"Microsoft MPEG-4 Video Codec V3", "msmpeg4", FourCC('M', 'P', '4', '3')},
    {"DivX MPEG-4 Codec", "mpeg4", FourCC('D', 'I', 'V', 'X')},
    {"Cinepak Codec by Radius", "cinepak", FourCC('c', 'v', 'i', 'd')},
};

// The words a listed compressor's name holds, case as written.
constexpr std::array<std::string_view, 4> kWanted = {"MPEG", "MPG", "Microsoft", "DivX"};

// A plain substring search that minds case. Of the rows above, "Cinepak Codec by Radius" holds
// none of the words, so it can be found by name but is not listed.
bool IsWanted(std::string_view name) {
    for (std::string_view word : kWanted)
        if (name.find(word) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

std::span<const CompressorEntry> CompressorTable::Entries() {
    return kCompressors;
}

const CompressorEntry* CompressorTable::Find(std::string_view friendlyName) {
    for (const CompressorEntry& e : kCompressors)
        if (friendlyName == e.friendlyName)
            return &e;
    return nullptr;
}

const CompressorEntry* CompressorTable::FindForGraph(std::string_view friendlyName, bool builtInFlag) {
    // The lookup goes on with the constant's own spelling, because Find compares exactly:
    // "microsoft video 1" finds its row with the flag set and gives null without it.
    if (builtInFlag && EqualsNoCase(friendlyName, kMicrosoftVideo1))
        return Find(kMicrosoftVideo1);
    return Find(friendlyName);
}

bool CompressorTable::IsUsable(const CompressorEntry& entry, int width, int height) {
    QuietAvLog();
    const AVCodec* codec = avcodec_find_encoder_by_name(entry.encoder);
    if (!codec || width <= 0 || height <= 0)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->width = width;
    context->height = height;
    context->time_base = AVRational{1, 30};
    context->framerate = AVRational{30, 1};
    // The encoder's first pixel format is the one VideoCompressor::Open picks too, so the trial
    // matches later use; YUV 4:2:0 stands in when the encoder names none.
    context->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    const bool opened = avcodec_open2(context, codec, nullptr) == 0;
    // The context is freed whether or not it opened, which is why the result is kept in a variable
    // first.
    avcodec_free_context(&context);
    return opened;
}

std::vector<std::string> CompressorTable::ListVideoCompressors() {
    std::vector<std::string> list;
    for (const CompressorEntry& e : kCompressors) {
        if (list.size() >= kMaxListed)
            break;
        const std::string name(e.friendlyName);
        // The cheap name checks come first, so no encoder is opened for a row that would be left
        // out anyway.
        if (name.size() < 256 && IsWanted(name) && IsUsable(e, kTestWidth, kTestHeight))
            list.push_back(name);
    }
    return list;
}

} // namespace plat::media
