/*
 * Decodes wave bytes to 16-bit samples along two paths chosen by the format's tag. PCM is copied
 * as it stands, while GSM 6.10 goes block by block through a libavcodec context kept in Codec.
 * Open builds that context and sets m_open last, so Decode and FramesOf answer 0 before a
 * successful Open and after Close. Decode appends to the caller's vector, so successive calls
 * build one stream.
 */
#include "platform/audio/WaveDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

namespace plat::audio {

struct WaveDecoder::Codec {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::vector<uint8_t> input; // one block with the zero padding libavcodec may read

    ~Codec() {
        // The libavcodec free calls accept a null pointer, so a Codec that Open abandons halfway
        // is released as well.
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

WaveDecoder::WaveDecoder() = default;
// Defaulted here, where Codec is complete; unique_ptr needs that to delete it.
WaveDecoder::~WaveDecoder() = default;

bool WaveDecoder::Open(const WaveFormat& format) {
    Close();
    if (!IsPlayableFormat(format))
        return false;
    if (format.tag == kWaveFormatGsm610) {
        auto codec = std::make_unique<Codec>();
        const AVCodec* gsm = avcodec_find_decoder(AV_CODEC_ID_GSM_MS);
        if (!gsm)
            return false;
        codec->context = avcodec_alloc_context3(gsm);
        codec->packet = av_packet_alloc();
        codec->frame = av_frame_alloc();
        if (!codec->context || !codec->packet || !codec->frame)
            return false;
        codec->context->sample_rate = static_cast<int>(format.samplesPerSec);
        av_channel_layout_default(&codec->context->ch_layout, 1);
        codec->context->block_align = format.blockAlign;
        if (avcodec_open2(codec->context, gsm, nullptr) < 0)
            return false;
        codec->input.assign(format.blockAlign + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        // Handed over after the last step that can fail; until then an early return frees the
        // codec and m_codec stays empty.
        m_codec = std::move(codec);
    }
    m_format = format;
    m_open = true;
    return true;
}

void WaveDecoder::Close() {
    m_codec.reset();
    m_format = WaveFormat{};
    m_open = false;
}

size_t WaveDecoder::FramesOf(size_t length) const {
    if (!m_open || m_format.blockAlign == 0)
        return 0;
    // Dividing first drops a part block: 150 GSM bytes are 2 blocks, so 640 frames.
    return length / m_format.blockAlign * m_format.samplesPerBlock;
}

size_t WaveDecoder::Decode(const uint8_t* data, size_t length, std::vector<int16_t>& out) {
    if (!m_open || !data)
        return 0;
    // blockAlign cannot be 0 here, as m_open needs a playable format.
    const size_t blocks = length / m_format.blockAlign;
    if (m_format.tag == kWaveFormatPcm) {
        const size_t samples = blocks * m_format.channels;
        if (samples == 0)
            return 0; // nothing to copy into an output that may hold nothing yet
        const size_t at = out.size();
        out.resize(at + samples);
        std::memcpy(out.data() + at, data, samples * sizeof(int16_t));
        return blocks;
    }
    for (size_t b = 0; b < blocks; ++b) {
        // libavcodec may read past the packet's end, so the block is copied to the padded buffer;
        // the caller's data promises no padding.
        std::memcpy(m_codec->input.data(), data + b * m_format.blockAlign, m_format.blockAlign);
        m_codec->packet->data = m_codec->input.data();
        m_codec->packet->size = m_format.blockAlign;
        size_t got = 0;
        if (avcodec_send_packet(m_codec->context, m_codec->packet) == 0) {
            while (avcodec_receive_frame(m_codec->context, m_codec->frame) == 0) {
                const AVFrame* f = m_codec->frame;
                // Capped at what the block still lacks, so got never passes samplesPerBlock and
                // the silence count below cannot wrap.
                const size_t n =
                    std::min<size_t>(static_cast<size_t>(f->nb_samples), m_format.samplesPerBlock - got);
                // The GSM decoder gives signed 16-bit samples in one plane.
                if (f->format == AV_SAMPLE_FMT_S16 && n > 0) {
                    const auto* s = reinterpret_cast<const int16_t*>(f->data[0]);
                    out.insert(out.end(), s, s + n);
                    got += n;
                }
                av_frame_unref(m_codec->frame);
            }
        }
        // A block the codec refused is heard as silence, so later blocks keep their place.
        out.insert(out.end(), m_format.samplesPerBlock - got, 0);
    }
    return blocks * m_format.samplesPerBlock;
}

} // namespace plat::audio
