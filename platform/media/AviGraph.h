// One AVI graph: a source, the compressor chosen by its name, the multiplexer and the file writer,
// built for one file and run on a streaming thread of its own until the source ends the stream.
// Each maker holds its own graph: graphs of several makers run side by side.
//
//   Build (settings, source) -> Run -> ... the source ends the stream ... -> Stop
//
// Stop waits for the streaming thread, drains the compressor and closes the file. A graph that
// cannot be built creates no file and answers a failure code.
#pragma once

#include "platform/base/Event.h"
#include "platform/media/AviMux.h"
#include "platform/media/AviSource.h"
#include "platform/media/VideoCompressor.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plat::media {

struct AviGraphSettings {
    std::string compressorName;     // a friendly name of CompressorTable
    bool builtInCompressor = false; // take "Microsoft Video 1" ignoring case
    int width = 320;
    int height = 240;
    std::filesystem::path file;
};

class AviGraph {
public:
    AviGraph() = default;
    ~AviGraph();
    AviGraph(const AviGraph&) = delete;
    AviGraph& operator=(const AviGraph&) = delete;

    // Chooses and opens the compressor and creates the file. kMediaOk or a code of MediaCodes.h;
    // on failure nothing is left open and no file is made.
    long Build(const AviGraphSettings& settings, AviSource* source);
    // Starts the streaming thread. kMediaOk, or kMediaNotRunning without a built graph.
    long Run();
    // Ends the stream at the next sample when the source has not yet, waits for the streaming
    // thread, then drains the compressor and closes the file. kMediaOk, or kMediaWriteFailed when
    // something did not reach the file. A graph never run only closes its file.
    long Stop();

    // Set (manual reset) when the streaming thread has ended, whatever ended it.
    Event& StreamEndedEvent() { return m_ended; }
    // Samples delivered so far; the streaming thread moves it on, so a watcher can tell a
    // stream that makes progress from one that stalls.
    int64_t SamplesDelivered() const { return m_samples.load(); }
    bool HasFailed() const { return m_failed.load(); }
    const AviMux& Mux() const { return m_mux; }

private:
    void Stream();

    AviSource* m_source = nullptr;
    std::unique_ptr<VideoCompressor> m_video;
    AviMux m_mux;
    std::thread m_thread;
    Event m_ended{true, false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int64_t> m_samples{0};
    bool m_built = false;
    std::vector<uint8_t> m_black; // the first sample's picture when the source gives none
};

} // namespace plat::media
