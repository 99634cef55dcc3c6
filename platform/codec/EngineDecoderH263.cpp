/*
 * Decodes H.263 pictures through libavcodec and converts them to the output form. Decode and
 * DecodeReference share DecodePlanes, which copies the bytes into the padded input buffer and
 * leaves the decoded planes in m_frame; Decode converts them, DecodeReference just lets them go.
 * Pictures must come in stream order, because m_context keeps the reference pictures between
 * calls, until Reset drops them.
 */
#include "platform/codec/EngineDecoderH263.h"

#include "platform/codec/PictureConvert.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace plat::codec;

namespace {

// Room for the input of most pictures of the codec's sizes, so a stream rarely grows it.
constexpr size_t kFirstInputBytes = 64 * 1024;

} // namespace

// The members are set only after avcodec_open2 has succeeded, so a non-null m_context means that
// frame and packet exist too. After a failure here the decoder refuses every picture.
CEngineDecoderH263::CEngineDecoderH263(long /*reserved*/) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H263);
    if (!codec)
        return;
    AvContextPtr context(avcodec_alloc_context3(codec));
    AvFramePtr frame(av_frame_alloc());
    AvPacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet)
        return;
    context->thread_count = 1; // one picture in, one picture out, no delay
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return;
    m_context = std::move(context);
    m_frame = std::move(frame);
    m_packet = std::move(packet);
}

void CEngineDecoderH263::Reset() {
    if (m_context)
        avcodec_flush_buffers(m_context.get());
    if (m_frame)
        av_frame_unref(m_frame.get());
    CEngineDecoder::Reset();
}

bool CEngineDecoderH263::DecodePlanes(const BYTE* data, long length) {
    if (!m_context || !data || length <= 0 ||
        length > std::numeric_limits<int>::max() - AV_INPUT_BUFFER_PADDING_SIZE)
        return false;
    const size_t bytes = static_cast<size_t>(length);
    const size_t needed = bytes + AV_INPUT_BUFFER_PADDING_SIZE;
    // A buffer libavcodec still holds a reference to is left to it; a new one is made then.
    if (!m_input || !av_buffer_is_writable(m_input.get()) || m_input->size < needed) {
        size_t grown = std::max(needed, m_input ? m_input->size : kFirstInputBytes);
        // Doubling keeps slowly growing pictures from allocating each time: a buffer of 65536
        // bytes facing a need of 70000 becomes 131072.
        if (m_input && m_input->size < needed)
            grown = std::max(needed, 2 * m_input->size);
        m_input.reset(av_buffer_alloc(grown));
        if (!m_input)
            return false;
    }
    std::memcpy(m_input->data, data, bytes);
    std::memset(m_input->data + bytes, 0, AV_INPUT_BUFFER_PADDING_SIZE);

    av_packet_unref(m_packet.get());
    m_packet->buf = av_buffer_ref(m_input.get());
    if (!m_packet->buf)
        return false;
    m_packet->data = m_input->data;
    m_packet->size = static_cast<int>(length);
    const int rc = avcodec_send_packet(m_context.get(), m_packet.get());
    // Let go even when sending failed: a reference left in the packet would make m_input look
    // shared at the next call and force a new buffer.
    av_packet_unref(m_packet.get());
    if (rc < 0)
        return false;
    return avcodec_receive_frame(m_context.get(), m_frame.get()) >= 0;
}

bool CEngineDecoderH263::DecodeReference(const BYTE* data, long length) {
    if (!DecodePlanes(data, length))
        return false;
    const AVFrame* f = m_frame.get();
    // The same format and size tests as in Decode, so both refuse the same pictures; a refusal
    // leaves the last output picture in place.
    const bool ok = f->format == AV_PIX_FMT_YUV420P && IsCodecPictureSize(f->width, f->height);
    if (ok)
        DropImage();
    av_frame_unref(m_frame.get());
    return ok;
}

bool CEngineDecoderH263::Decode(const BYTE* data, long length) {
    if (!DecodePlanes(data, length))
        return false;
    const AVFrame* f = m_frame.get();
    // The format is tested first because PrepareImage already gives up the last picture.
    const bool ok = f->format == AV_PIX_FMT_YUV420P && PrepareImage(f->width, f->height);
    if (ok) {
        const PlanarView view{f->data[0],     f->data[1],     f->data[2], f->linesize[0],
                              f->linesize[1], f->linesize[2], 1};
        if (GetOutputType() == kOutputBgr24)
            PlanarToBgr24(view, f->width, f->height, ImageBuffer());
        else
            PlanarToYuy2(view, f->width, f->height, ImageBuffer());
        CommitImage();
    }
    av_frame_unref(m_frame.get());
    return ok;
}
