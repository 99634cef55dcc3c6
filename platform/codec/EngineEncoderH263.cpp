/*
 * Codes packed YUV 4:2:2 pictures as H.263 through libavcodec. Init opens a context for one
 * picture size; Encode converts each picture to 4:2:0 planes in m_frame, sends it and copies the
 * packet to m_output. Encode counts the pictures since the last key frame to decide when to force
 * one, and quality is passed with each picture.
 */
#include "platform/codec/EngineEncoderH263.h"

#include "platform/codec/PictureConvert.h"

extern "C" {
#include <libavutil/imgutils.h>
}

using namespace plat::codec;

namespace {

struct StandardSize {
    int width;
    int height;
};
constexpr StandardSize kStandardSizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

} // namespace

CEngineEncoderH263::CEngineEncoderH263() = default;

// Linear with rounding, higher quality giving a smaller quantiser: 0 gives 31, 80 gives 31 - 2370
// / 100 = 8, and 100 gives 31 - 29 = 2.
int CEngineEncoderH263::QualityToQuantiser(int quality) {
    const int q = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    return 31 - (q * 29 + 50) / 100;
}

bool CEngineEncoderH263::IsStandardSize(int width, int height) {
    for (const auto& s : kStandardSizes)
        if (s.width == width && s.height == height)
            return true;
    return false;
}

bool CEngineEncoderH263::Init(int width, int height, int quality, int inputForm) {
    // Dropped first, because Encode takes a non-null m_context as the sign of a successful Init;
    // the new objects are moved in only after every step has worked.
    m_context.reset();
    m_output.clear();
    m_nFrameType = 0;
    if (inputForm != kInputYuy2 || !IsCodecPictureSize(width, height))
        return false;
    const bool standard = IsStandardSize(width, height);
    if (!standard && (width % 4 != 0 || height % 4 != 0 || width > 2048 || height > 1152))
        return false;
    const AVCodec* codec = avcodec_find_encoder(standard ? AV_CODEC_ID_H263 : AV_CODEC_ID_H263P);
    if (!codec)
        return false;
    AvContextPtr context(avcodec_alloc_context3(codec));
    AvFramePtr frame(av_frame_alloc());
    AvPacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet)
        return false;
    SetQuality(quality);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // The frame rate is read only here, so SetFrameRate has to come before Init to count.
    context->time_base = AVRational{1, static_cast<int>(GetFrameRate())};
    context->framerate = AVRational{static_cast<int>(GetFrameRate()), 1};
    // Key frames are placed by this class (Encode); libavcodec's own group length is only a cap.
    context->gop_size = 600;
    // Without B-frames no picture waits for a later one, which lets Encode expect a packet for
    // each frame it sends.
    context->max_b_frames = 0;
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = QualityToQuantiser(GetQuality()) * FF_QP2LAMBDA;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    m_context = std::move(context);
    m_frame = std::move(frame);
    m_packet = std::move(packet);
    m_nWidth = width;
    m_nHeight = height;
    m_nPts = 0;
    m_nSinceKey = 0;
    return true;
}

bool CEngineEncoderH263::Encode(const BYTE* picture, int mode) {
    m_output.clear();
    // libavcodec may still hold the frame's buffer. Making it writable can replace the planes, so
    // this must come before their pointers are taken.
    if (!m_context || !picture || av_frame_make_writable(m_frame.get()) < 0)
        return false;
    AVFrame* f = m_frame.get();
    const PlanarTarget target{f->data[0],     f->data[1],     f->data[2], f->linesize[0],
                              f->linesize[1], f->linesize[2], 1};
    Yuy2ToPlanar(picture, m_nWidth, m_nHeight, target);
    // With an interval of 90, 89 dependent pictures after a key frame bring the count to 89, and
    // 89 + 1 makes the next one a key frame.
    const bool key = mode == kEncodeKey || m_nSinceKey + 1 >= GetKeyFrameInterval();
    f->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    f->quality = QualityToQuantiser(GetQuality()) * FF_QP2LAMBDA;
    f->pts = m_nPts++;
    if (avcodec_send_frame(m_context.get(), f) < 0)
        return false;
    AVPacket* p = m_packet.get();
    if (avcodec_receive_packet(m_context.get(), p) < 0)
        return false;
    m_output.assign(p->data, p->data + p->size);
    // Read from the packet, not from the request, since libavcodec may choose a key frame itself;
    // the count then restarts from that one.
    m_nFrameType = (p->flags & AV_PKT_FLAG_KEY) ? kFrameKey : kFrameDependent;
    m_nSinceKey = m_nFrameType == kFrameKey ? 0 : m_nSinceKey + 1;
    av_packet_unref(p);
    return !m_output.empty();
}
