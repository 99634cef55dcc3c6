// CLiveDecodeThread: turns the live frames of all connected sites into pictures. The sessions push
// every live frame, tagged with their site slot, into the live frame queue and set the live-frame
// event; this thread drains the queue and keeps the frames of the cameras the mosaic shows, each
// later than the last one of the mosaic cell its camera occupies. It hands each frame it keeps to
// its decode workers keyed by the cell: a worker decodes it with the cell's decoder and hands the
// picture, with the frame's time on the site's clock, to the live view's picture sink. A cell's frames
// are decoded and shown in order, by one worker at a time; the cells run side by side on as many
// workers as there are processors (at most one per cell). The thread also pauses the live video of
// every site when the queue runs too full and resumes it once the queue has drained, also when a
// pause for the backlog came after the last frame had left and a wait brought no frame.
//
// On its way a frame reads only the live view's own state (the road given at Start and the mosaic
// state, MosaicState.h), never the main window, and takes the site context lock once: when the
// thread takes it. Its worker hands the picture on without the lock unless a session ended meanwhile.
//
// The live view part owns it, starts it when the current-screen mosaic goes on (after emptying the
// queue) and ends it when the mosaic goes off, when the last site closes (Exit) and at its own
// close (Stop). Exit and Stop return once the thread has ended: the thread looks at its exit flag
// at least every 50 ms, and between two looks it takes one frame; on its way out it waits for the
// frames its workers hold, so no picture reaches the sink after Exit returns. A frame's worker
// uses nothing of its site but what the thread copied when it took the frame, and a site that
// closed (or whose slot moved) meanwhile gets no picture: the thread reads the slot tables under
// the site context lock, which a close holds, and a worker that sees a session ended since then
// checks the slot's session again under it.
#pragma once

#include "libs/videostore/DecodeManager.h"
#include "platform/base/Event.h"
#include "platform/tools/VThread.h"
#include "platform/tools/VTime.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/MosaicMasks.h"
#include "source/center/liveview/MosaicState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFrameQueue;
class CLiveDecodeWorkers;
class CRequestedLiveMasks;
class CServiceManager;
class CVFrame2;

// What the live road reads on its way besides the mosaic state: the live view's own objects.
struct LiveRoad {
    // Per site slot the cameras last asked of that site: a frame of another camera is dropped.
    const CRequestedLiveMasks* requested = nullptr;
    // Pauses and resumes every site's live video at the queue's thresholds; null: none.
    ILiveFlowControl* flow = nullptr;
    // Takes each picture; null: the pictures are decoded and dropped.
    ILivePictureSink* sink = nullptr;
    // The client options' display mode: 1 makes the decoders give output type 201, else 202.
    long displayMode = 0;
};

class CLiveDecodeThread : public CVThread {
public:
    // The longest the thread waits for the live-frame event before it looks at its exit flag.
    static constexpr uint32_t kFrameWaitMs = 50;

    // queue: the live frame queue the sessions push into; frameEvent: the event they set after a
    // push (auto-reset). Both outlive the thread object.
    CLiveDecodeThread(CFrameQueue& queue, plat::Event& frameEvent);
    ~CLiveDecodeThread() override;

    // Stores the road, caption, rectangle and context and starts the thread with fresh decoders.
    // 0; -1 when the road has no requested masks or the thread cannot start (one still runs, say).
    int Start(const LiveRoad& road, intptr_t context, const std::string& caption, const RECT& rect);
    // Exit, then the decoders are released and the context cleared. 0.
    int Stop();
    // Asks the thread to end and waits until it has (at once when none runs).
    void Exit() override;
    // Releases all 16 decoders and forgets the last frame time of every cell. Only while no thread
    // runs, or on the thread itself once its workers are gone.
    void ResetDecoders();
    // The decode workers a run starts: one per processor, at least 1, at most one per cell.
    static int WorkerCount();

    // The mosaic cell (0..15) of camera from the site's selected-camera and cell masks; 16 when the
    // camera has none.
    static int CameraSlotFromMask(int camera, uint16_t cameraMask, uint16_t cellMask);

    // Hands one decoded picture of site slot and cell slot to the road's picture sink, with the
    // frame's time on the site's clock; nothing while the search layout is shown, for a cell
    // outside 0..15 or a site slot without a session. Always 1.
    int DeliverPicture(const BYTE* picture, long size, const CVFrame2& frame, int site, int slot);

    // The pictures the workers decoded and the CPU time they spent in their cells' decoders, in
    // nanoseconds, since the object was made: what the live road costs beside its decoding.
    struct DecodeTimes {
        uint64_t pictures = 0;
        uint64_t cpuNs = 0;
    };
    DecodeTimes GetDecodeTimes() const { return {m_decodedPictures.load(), m_decodeCpuNs.load()}; }

    intptr_t GetContext() const { return m_context; }
    const std::string& GetCaption() const { return m_caption; }
    const RECT& GetRect() const { return m_rect; }

protected:
    unsigned ThreadProc(void* param) override;

private:
    // A frame taken for its cell, with what the hand-over needs of its site as it was then.
    struct Taken {
        std::vector<uint8_t> bytes;
        int site = 0;
        int slot = 0;
        long codec = 0;
        long outputType = 0;  // what the cell's decoder gives when it is made anew
        uint64_t session = 0; // the serial of the slot's session then; 0 when the slot had none
        uint64_t ended = 0;   // the count of ended sessions then
        SYSTEMTIME localTime{};
        uint16_t cameraMask = 0;
        uint16_t cellMask = 0;
        LiveCameraTitles titles; // the site's camera titles then
    };
    // What one popped frame does to the batch that took it.
    enum class Step { Next, EndBatch };
    // On the thread: the checks under the site context lock, then the hand-over to the workers.
    Step HandleFrame(std::vector<uint8_t>& bytes, int32_t tag, int left);
    // After a wait in which no frame came: resumes the sites when they are paused for a backlog
    // that has drained since.
    void ResumeDrained();
    // Whether the frame is of a camera (0..15) that its site slot was not asked for.
    bool IsUnrequested(const std::vector<uint8_t>& bytes, int32_t tag) const;
    // Whether the flow control would pause or resume the sites at this frame (left: what its pop
    // answered).
    bool FlowControlDue(int left) const;
    // On the worker that has the cell: decodes the frame (its bytes read in place) and hands its
    // picture on.
    void DecodeTaken(Taken& taken);
    // Makes sure the cell's decoder decodes codec: a decoder made for another codec is restarted.
    bool PrepareDecoder(int slot, long codec, long outputType);
    void Deliver(const BYTE* picture, long size, std::vector<BYTE>* buffer, const CVFrame2& frame,
                 const Taken& taken);

    CFrameQueue& m_queue;
    plat::Event& m_frameEvent;
    std::array<CDecodeManager, liveview::kMosaicCells> m_decoders;
    std::array<long, liveview::kMosaicCells> m_outputTypes{}; // what each decoder was made to give
    LiveRoad m_road;
    intptr_t m_context = 0;
    std::string m_caption;
    RECT m_rect{};
    // Per cell, the picture being handed on: taken from the cell's decoder without a copy, then
    // given back (or a sink's old buffer in its place) as the buffer the decoder fills next. A
    // cell's decoder, output type and picture are used only by the worker that has the cell.
    std::array<std::vector<BYTE>, liveview::kMosaicCells> m_pictures;
    // Time of the last frame taken for each cell; day 0 (null) before the first. The thread's own.
    std::array<CVTime, liveview::kMosaicCells> m_lastTimes{};
    std::atomic<uint64_t> m_decodedPictures{0};
    std::atomic<uint64_t> m_decodeCpuNs{0};
    // While the thread runs: the workers it hands the cells' frames to.
    std::unique_ptr<CLiveDecodeWorkers> m_pWorkers;
    // Taken records go round instead of being made per frame: the thread fills a spare one for
    // each frame it keeps, and its job carries only a pointer to it (a job small enough to need no
    // allocation); the job gives it back once the frame is decoded and handed on. The buffer of a
    // record's last frame goes back to the queue with the thread's next pop, so the next push into
    // that slot reuses it. The thread owns every record; the lock guards the spares.
    Taken* TakeSpare();
    void GiveBack(Taken* taken);
    std::mutex m_spareLock;
    std::vector<std::unique_ptr<Taken>> m_takenAll; // the thread's alone
    std::vector<Taken*> m_spares;
};
