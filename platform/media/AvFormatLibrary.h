// libavformat, loaded the first time an AVI file is opened for writing. The muxer is the one part
// of FFmpeg that only the exports use; linked, it would bring some thirty libraries of its own
// (network, disc and tracker formats) into every program at start, before its first window.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace plat::media {

// The libavformat calls the AVI mux makes.
struct AvFormatCalls {
    decltype(&::avformat_alloc_output_context2) allocOutputContext2;
    decltype(&::avformat_new_stream) newStream;
    decltype(&::avformat_get_riff_video_tags) riffVideoTags;
    decltype(&::av_codec_get_id) codecIdOfTag;
    decltype(&::avio_open) ioOpen;
    decltype(&::avio_flush) ioFlush;
    decltype(&::avio_closep) ioClose;
    decltype(&::avformat_write_header) writeHeader;
    decltype(&::av_write_frame) writeFrame;
    decltype(&::av_write_trailer) writeTrailer;
    decltype(&::avformat_free_context) freeContext;
};

// The calls of the libavformat the program was built against, loaded once for the process; null
// when that library cannot be loaded, has another major version or lacks one of them.
const AvFormatCalls* AvFormat();

} // namespace plat::media
