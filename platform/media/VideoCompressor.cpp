/*
 * Turns 24-bit pictures into packets of the chosen encoder. Open must succeed first; Compress then
 * converts a picture to the encoder's pixel format and sends it, Repeat sends the last converted
 * picture again, and Flush ends the stream. All three go through Send, which collects whatever
 * packets are ready. Picture numbers must rise from call to call, since they serve as the time
 * stamps, but they may skip values.
 */
#include "platform/media/VideoCompressor.h"

#include "platform/media/AvLog.h"
#include "platform/media/AviTimeline.h"
#include "platform/media/MediaCodes.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace plat::media {

VideoCompressor::~VideoCompressor() {
    sws_freeContext(m_sws);
}

long VideoCompressor::Open(const CompressorEntry& entry, int width, int height) {
    QuietAvLog();
    const AVCodec* codec = avcodec_find_encoder_by_name(entry.encoder);
    if (!codec)
        return kMediaNoCompressor;
    // Checked after the encoder lookup, so a missing encoder is reported ahead of a bad size.
    if (width <= 0 || height <= 0 || width > kMaxPictureWidth || height > kMaxPictureHeight)
        return kMediaBadArgument;
    codec::AvContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return kMediaCompressorRefused;
    context->width = width;
    context->height = height;
    // One tick is one picture of the time line, so a picture's number can be used as its time
    // stamp unchanged.
    context->time_base = AVRational{1, static_cast<int>(kFramesPerSecond)};
    context->framerate = AVRational{static_cast<int>(kFramesPerSecond), 1};
    context->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return kMediaCompressorRefused;
    // Source and target sizes are equal: only the pixel format is converted, nothing is scaled.
    m_sws = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, context->pix_fmt, SWS_BILINEAR,
                           nullptr, nullptr, nullptr);
    if (!m_sws)
        return kMediaCompressorRefused;
    m_context = std::move(context);
    m_fourcc = entry.fourcc;
    return kMediaOk;
}

// One picture may yield no packet or several, so packets are taken until the encoder wants more
// input (EAGAIN) or is drained (EOF). Both are normal ends. Packets taken before a later error
// stay in out.
bool VideoCompressor::Send(AVFrame* frame, std::vector<codec::AvPacketPtr>& out) {
    if (avcodec_send_frame(m_context.get(), frame) < 0)
        return false;
    for (;;) {
        codec::AvPacketPtr packet(av_packet_alloc());
        if (!packet)
            return false;
        const int rc = avcodec_receive_packet(m_context.get(), packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        out.push_back(std::move(packet));
    }
}

bool VideoCompressor::Compress(const uint8_t* picture, int64_t index, std::vector<codec::AvPacketPtr>& out) {
    // The last index starts at -1, so 0 is accepted as the first; an equal or lower number is
    // refused before anything is sent.
    if (!m_context || !picture || index <= m_lastIndex)
        return false;
    codec::AvFramePtr frame(av_frame_alloc());
    if (!frame)
        return false;
    frame->format = m_context->pix_fmt;
    frame->width = m_context->width;
    frame->height = m_context->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    const uint8_t* src[1] = {picture};
    const int srcStride[1] = {m_context->width * 3};
    sws_scale(m_sws, src, srcStride, 0, m_context->height, frame->data, frame->linesize);
    frame->pts = index;
    // The clone refers to the same pixel buffer instead of copying it, and gives Repeat a picture
    // that needs no second conversion.
    m_last.reset(av_frame_clone(frame.get()));
    // Set before sending, so a number counts as used even when the encoder refuses the picture.
    m_lastIndex = index;
    return Send(frame.get(), out);
}

bool VideoCompressor::Repeat(int64_t index, std::vector<codec::AvPacketPtr>& out) {
    if (!m_context || !m_last || index <= m_lastIndex)
        return false;
    // A clone carries the new time stamp, which leaves the kept picture as it was for further
    // repeats.
    codec::AvFramePtr frame(av_frame_clone(m_last.get()));
    if (!frame)
        return false;
    frame->pts = index;
    m_lastIndex = index;
    return Send(frame.get(), out);
}

bool VideoCompressor::Flush(std::vector<codec::AvPacketPtr>& out) {
    if (!m_context)
        return false;
    // A null frame tells libavcodec that the stream ends; it then gives out the packets it held
    // back and takes no more pictures.
    return Send(nullptr, out);
}

} // namespace plat::media
