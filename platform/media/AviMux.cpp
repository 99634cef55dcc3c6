/*
 * Writes one AVI file through libavformat's calls. Open builds a context with a video and an audio
 * stream, makes the file and writes the header; WriteVideo and WriteAudio then stamp packets and
 * hand them to the muxer, and Close ends the file. After Open has returned, a non-null m_context
 * means a file is open, and the other calls return false without one. A packet the muxer refuses
 * sets m_failed, which stays set until the next successful Open, so that Close can still report
 * the loss.
 */
#include "platform/media/AviMux.h"

#include "platform/media/AvFormatLibrary.h"
#include "platform/media/AvLog.h"
#include "platform/media/AviTimeline.h"
#include "platform/media/MediaCodes.h"
#include "platform/media/VideoCompressor.h"

#include <algorithm>
#include <system_error>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace plat::media {

AviMux::~AviMux() {
    // The result is lost here, so a caller that must know whether the file is complete has to call
    // Close itself.
    Close();
}

// Frees everything without writing a trailer. Open's failure paths use it instead of Close because
// a trailer may only follow a written header.
void AviMux::Release() {
    if (!m_context)
        return;
    // A context exists only once the library was loaded.
    const AvFormatCalls& fmt = *AvFormat();
    // Freeing the context does not close the file handle, so that has to happen first, while pb
    // can still be reached.
    if (m_context->pb)
        fmt.ioClose(&m_context->pb);
    fmt.freeContext(m_context);
    m_context = nullptr;
    // The streams belonged to the context and went with it; left set, these pointers would dangle.
    m_video = nullptr;
    m_audio = nullptr;
}

long AviMux::Open(const std::filesystem::path& file, const VideoCompressor& video) {
    QuietAvLog();
    // A file still open from an earlier Open is completed first, and its result is dropped.
    Close();
    const AVCodecContext* codec = video.Context();
    if (!codec)
        return kMediaBadArgument;
    const AvFormatCalls* fmt = AvFormat();
    if (!fmt)
        return kMediaFileNotCreated;
    if (fmt->allocOutputContext2(&m_context, nullptr, "avi", nullptr) < 0 || !m_context)
        return kMediaFileNotCreated;
    m_video = fmt->newStream(m_context, nullptr);
    m_audio = fmt->newStream(m_context, nullptr);
    if (!m_video || !m_audio || avcodec_parameters_from_context(m_video->codecpar, codec) < 0) {
        Release();
        return kMediaFileNotCreated;
    }
    m_video->time_base = AVRational{1, static_cast<int>(kFramesPerSecond)};
    m_video->avg_frame_rate = AVRational{static_cast<int>(kFramesPerSecond), 1};
    // The handler code the compressor is known by, when the AVI tag table has it for this codec.
    const AVCodecTag* const tags[] = {fmt->riffVideoTags(), nullptr};
    if (video.FourCC() != 0 && fmt->codecIdOfTag(tags, video.FourCC()) == codec->codec_id)
        m_video->codecpar->codec_tag = video.FourCC();

    AVCodecParameters* audio = m_audio->codecpar;
    audio->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codec_id = AV_CODEC_ID_GSM_MS;
    audio->codec_tag = kWaveFormatGsm610;
    audio->sample_rate = kGsmSampleRate;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->block_align = kGsmBlockAlign;
    audio->frame_size = kGsmSamplesPerBlock;
    // 8000 * 65 * 8 / 320 = 13,000 bits a second.
    audio->bit_rate = kGsmSampleRate * kGsmBlockAlign * 8 / kGsmSamplesPerBlock;
    m_audio->time_base = AVRational{1, kGsmSampleRate};

    // The file is made only now, so the failures above leave nothing on disk.
    if (fmt->ioOpen(&m_context->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) {
        Release();
        return kMediaFileNotCreated;
    }
    if (fmt->writeHeader(m_context, nullptr) < 0) {
        // The file was made already: a mux that cannot start leaves none behind.
        Release();
        // With an error code, a removal that fails does not throw.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return kMediaWriteFailed;
    }
    m_nextAudioPts = 0;
    m_videoPackets = 0;
    m_audioBytes = 0;
    m_failed = false;
    return kMediaOk;
}

// A refused packet does not stop the loop: the rest are still offered, and the list is emptied
// either way. The result covers the file so far, so an earlier audio failure makes it false too.
bool AviMux::WriteVideo(std::vector<codec::AvPacketPtr>& packets) {
    if (!m_context)
        return false;
    for (auto& packet : packets) {
        packet->stream_index = m_video->index;
        // Writing the header may replace the time base set in Open, so times are converted to the
        // one the stream has now.
        av_packet_rescale_ts(packet.get(), AVRational{1, static_cast<int>(kFramesPerSecond)},
                             m_video->time_base);
        if (AvFormat()->writeFrame(m_context, packet.get()) < 0)
            m_failed = true;
        else
            ++m_videoPackets;
    }
    packets.clear();
    return !m_failed;
}

bool AviMux::WriteAudio(const uint8_t* data, size_t length, int64_t start) {
    if (!m_context || !data)
        return false;
    // 200 bytes make 3 blocks: 195 bytes are written and 5 left out.
    const size_t blocks = length / kGsmBlockAlign;
    if (blocks == 0)
        return true;
    codec::AvPacketPtr packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), static_cast<int>(blocks * kGsmBlockAlign)) < 0)
        return false;
    std::copy_n(data, blocks * kGsmBlockAlign, packet->data);
    const int64_t wanted = av_rescale(std::max<int64_t>(start, 0), kGsmSampleRate, kUnitsPerSecond);
    // A block that claims to start before the previous one ended is moved to that end: with start
    // 10,000,000 wanted is 8000, but if the last block ended at sample 8320 this one begins there.
    // A later start leaves a gap.
    packet->pts = packet->dts = std::max(wanted, m_nextAudioPts);
    packet->duration = static_cast<int64_t>(blocks) * kGsmSamplesPerBlock;
    m_nextAudioPts = packet->pts + packet->duration;
    packet->stream_index = m_audio->index;
    av_packet_rescale_ts(packet.get(), AVRational{1, kGsmSampleRate}, m_audio->time_base);
    if (AvFormat()->writeFrame(m_context, packet.get()) < 0) {
        m_failed = true;
        return false;
    }
    m_audioBytes += static_cast<int64_t>(blocks * kGsmBlockAlign);
    return true;
}

bool AviMux::Close() {
    if (!m_context)
        return false;
    const AvFormatCalls& fmt = *AvFormat();
    const bool trailer = fmt.writeTrailer(m_context) == 0;
    bool ok = trailer && !m_failed;
    if (m_context->pb) {
        // Flushing brings out errors of bytes still buffered, such as a full disk, while pb can
        // still be asked.
        fmt.ioFlush(m_context->pb);
        ok = ok && m_context->pb->error == 0;
    }
    Release();
    return ok;
}

} // namespace plat::media
