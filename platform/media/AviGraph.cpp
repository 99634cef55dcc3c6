#include "platform/media/AviGraph.h"

#include "platform/media/MediaCodes.h"

namespace plat::media {

AviGraph::~AviGraph() {
    Stop();
}

long AviGraph::Build(const AviGraphSettings& settings, AviSource* source) {
    Stop();
    if (!source || settings.width <= 0 || settings.height <= 0 || settings.width > kMaxPictureWidth ||
        settings.height > kMaxPictureHeight)
        return kMediaBadArgument;
    const CompressorEntry* entry =
        CompressorTable::FindForGraph(settings.compressorName, settings.builtInCompressor);
    if (!entry)
        return kMediaNoCompressor;
    m_video = std::make_unique<VideoCompressor>();
    if (const long rc = m_video->Open(*entry, settings.width, settings.height); rc != kMediaOk) {
        m_video.reset();
        return rc;
    }
    if (const long rc = m_mux.Open(settings.file, *m_video); rc != kMediaOk) {
        // The compressor's context is not kept open for a graph that was not built.
        m_video.reset();
        return rc;
    }
    m_source = source;
    m_black.assign(static_cast<size_t>(settings.width) * settings.height * 3, 0);
    m_samples.store(0);
    m_failed.store(false);
    m_stop.store(false);
    m_ended.Reset();
    m_built = true;
    return kMediaOk;
}

long AviGraph::Run() {
    if (!m_built || m_thread.joinable())
        return kMediaNotRunning;
    try {
        m_thread = std::thread([this] { Stream(); });
    } catch (const std::exception&) {
        return kMediaNotRunning;
    }
    return kMediaOk;
}

void AviGraph::Stream() {
    std::vector<codec::AvPacketPtr> packets;
    int64_t index = 0;
    while (!m_stop.load()) {
        const uint8_t* picture = nullptr;
        if (m_source->FillVideoSample(picture) == AviSource::Fill::End)
            break;
        // The file's first picture is always compressed, so every later one has a place to follow.
        if (!picture && index == 0)
            picture = m_black.data();
        if (picture && (!m_video->Compress(picture, index, packets) || !m_mux.WriteVideo(packets))) {
            m_failed.store(true);
            break;
        }
        ++index;
        m_samples.store(index);
        AviAudioBlock block;
        while (m_source->TakeAudioBlock(block))
            if (!m_mux.WriteAudio(block.data, block.length, block.start))
                m_failed.store(true);
    }
    // Samples that repeated the last picture at the end of the stream still count in the file.
    if (!m_failed.load() && index > 0 && m_video->LastIndex() < index - 1 &&
        (!m_video->Repeat(index - 1, packets) || !m_mux.WriteVideo(packets)))
        m_failed.store(true);
    m_ended.Set();
}

long AviGraph::Stop() {
    if (!m_built)
        return kMediaNotRunning;
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    std::vector<codec::AvPacketPtr> packets;
    bool ok = !m_failed.load();
    // A compressor that cannot be drained loses its last pictures: the file is not whole.
    ok = m_video->Flush(packets) && ok;
    ok = m_mux.WriteVideo(packets) && ok;
    ok = m_mux.Close() && ok;
    m_built = false;
    m_source = nullptr;
    m_ended.Set();
    return ok ? kMediaOk : kMediaWriteFailed;
}

} // namespace plat::media
