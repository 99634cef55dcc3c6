// Owning handles for the libavcodec objects the H.263 coders hold.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <memory>

namespace plat::codec {

// The libavcodec free functions take the address of a pointer and null it; here that is the local
// parameter, as unique_ptr has already let go of its own.
struct AvContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// Drops one reference only: the bytes stay alive while libavcodec still holds another.
struct AvBufferFree {
    void operator()(AVBufferRef* b) const { av_buffer_unref(&b); }
};

using AvContextPtr = std::unique_ptr<AVCodecContext, AvContextFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvBufferPtr = std::unique_ptr<AVBufferRef, AvBufferFree>;

} // namespace plat::codec
