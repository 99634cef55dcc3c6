/*
 * Walks the codec library's codecs and collects the descriptions of video encoders that pass two
 * tests: a wanted word in the text, then a trial opening with a small picture. The text test runs
 * first, so only encoders with a matching description are opened. The list is built afresh on each
 * call.
 */
#include "programs/backupserver/CompressorList.h"

#include "libs/filetransfer/lanmere/FTProtocol.h"

#include <array>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace tandrel {
namespace {

// The words a listed compressor's description holds, case as written.
constexpr std::array<std::string_view, 4> kWanted = {"MPEG", "MPG", "Microsoft", "DivX"};
constexpr int kTestWidth = 320;
constexpr int kTestHeight = 240;

bool IsWanted(std::string_view description) {
    for (std::string_view word : kWanted)
        if (description.find(word) != std::string_view::npos)
            return true;
    return false;
}

// Whether the encoder opens for the test picture: the compress query of the system's design.
bool AcceptsTestPicture(const AVCodec* codec) {
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->width = kTestWidth;
    context->height = kTestHeight;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    // An encoder that names its pixel formats is tried with the first of them, one that names none
    // with planar YUV 4:2:0.
    context->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    const bool opened = avcodec_open2(context, codec, nullptr) == 0;
    avcodec_free_context(&context);
    return opened;
}

} // namespace

std::vector<std::string> ListVideoCompressors() {
    // The log level belongs to the whole process and stays quiet after the call.
    av_log_set_level(AV_LOG_QUIET);
    std::vector<std::string> list;
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state)) {
        if (list.size() >= ft::kMaxCodecs)
            break;
        if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO)
            continue;
        const std::string description = codec->long_name ? codec->long_name : codec->name;
        if (!IsWanted(description) || !AcceptsTestPicture(codec))
            continue;
        // The cut comes after the word test, so a wanted word beyond byte 255 still counts.
        list.push_back(description.substr(0, 255));
    }
    return list;
}

} // namespace tandrel
