// The wave output: blocks of a wave format are queued, decoded to PCM and handed to a sound
// device in order, and each block comes back to its owner through the done callback once it has
// been heard (or at once on Reset), as the Windows wave output returns its headers.
//
// Done callbacks run on the output's own service thread (or on the thread that calls Service or
// Reset) outside the output's lock, in the order the blocks were written. A callback may write
// further blocks; it must not close the output.
#pragma once

#include "platform/audio/AudioSink.h"
#include "platform/audio/WaveDecoder.h"
#include "platform/audio/WaveFormat.h"
#include "platform/base/Event.h"
#include "platform/base/Thread.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::audio {

inline constexpr uint32_t kBlockDone = 0x01;   // the block has been heard and is its owner's again
inline constexpr uint32_t kBlockQueued = 0x10; // the output holds the block

// One block handed to the output. The bytes stay the owner's and must live until the block
// comes back; user is the owner's own.
struct WaveBlock {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
};

class WaveOut {
public:
    using DoneCallback = std::function<void(WaveBlock* block)>;
    // How often the service thread moves samples and returns blocks.
    static constexpr uint32_t kServiceMs = 10;

    // Over the sink given (null: the system's sound output).
    explicit WaveOut(std::unique_ptr<AudioSink> sink = nullptr);
    // Ends the service thread, returns every queued block and closes the device.
    ~WaveOut();
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    // Opens the device for the format. With serviceThread the output runs its own thread;
    // without it the owner calls Service (tests, with the manual clock). kWaveOk, or
    // kWaveErrOpen, kWaveErrFormat, kWaveErrNoDevice.
    uint32_t Open(const WaveFormat& format, DoneCallback done, bool serviceThread = true);
    // Queues a block. kWaveOk, kWaveErrHandle (not open), kWaveErrParam (null block or data, or
    // a block already queued).
    uint32_t Write(WaveBlock* block);
    uint32_t Pause();
    uint32_t Restart();
    // Stops playing and returns every queued block at once. kWaveOk or kWaveErrHandle.
    uint32_t Reset();
    // kWaveOk, kWaveErrHandle (not open), or kWaveErrPlaying while blocks are queued.
    uint32_t Close();

    // Moves decoded samples to the device and returns the blocks that have been heard.
    void Service();

    bool IsOpen() const;
    bool IsPaused() const;
    size_t QueuedBlocks() const;
    AudioSink* Sink() const { return m_sink.get(); }

private:
    struct Entry {
        WaveBlock* block;
        std::vector<int16_t> pcm;
        size_t fed = 0;   // sample frames handed to the device
        uint64_t end = 0; // stream position (sample frames) at which the block has been heard
    };

    void Feed();                         // caller holds m_lock
    std::vector<WaveBlock*> TakeHeard(); // caller holds m_lock
    void Return(const std::vector<WaveBlock*>& blocks);

    std::unique_ptr<AudioSink> m_sink;
    mutable std::mutex m_lock;
    std::recursive_mutex m_service; // keeps returns in order between Service and Reset
    WaveDecoder m_decoder;
    WaveFormat m_format;
    DoneCallback m_done;
    bool m_open = false;
    bool m_paused = false;
    std::deque<Entry> m_queue;
    uint64_t m_streamEnd = 0; // sample frames of every block queued since open or reset
    uint64_t m_fed = 0;       // sample frames the device took since open or reset
    plat::Event m_wake{false};
    plat::Thread m_thread;
};

} // namespace plat::audio
