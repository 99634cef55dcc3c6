// Bytes as a site sends them on a link: the first byte sets how many bytes each receive hands
// out (0: as many as asked, up to 4096), the rest is the stream. Every frame the reader accepts goes through
// a frame slot and the session's dispatcher, as on the session thread, and every live frame also
// through a live receiver that queues what it accepts; nothing may read past what arrived.
#include "platform/base/Notice.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/FrameSlot.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceFrameReader.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/TextParams.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A main window that takes every notice and keeps nothing.
class QuietMainWindow : public CSessionMainWindowDouble {
public:
    void OnSiteFileNotice(const uint8_t* body, int32_t length) override { Touch(body, length); }
    void SetAuxOutputState(uint8_t, const char* channel) override {
        Touch(channel, int32_t(std::strlen(channel)));
    }
    void ShowPtzAuxCommandList(uint32_t, const std::vector<CPtzAuxCommandItem>& items) override {
        for (const auto& item : items)
            Touch(item.GetDescription().data(), int32_t(item.GetDescription().size()));
    }
    bool GetPtzUserPriority(uint32_t& priority) override {
        priority = 1;
        return true;
    }

    static void Touch(const void* bytes, int32_t length) {
        if (length < 0 || (length > 0 && !bytes))
            std::abort();
        for (int32_t i = 0; i < length; ++i)
            sum += static_cast<const uint8_t*>(bytes)[i];
    }
    static inline uint32_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static QuietMainWindow window;
    static const bool quiet = [] {
        plat::SetNoticeSink([](plat::NoticeKind, const std::string&) {});
        return true;
    }();
    (void)quiet;
    session_test::ScopedSiteContexts contexts;
    contexts.SetMainWindow(&window);

    const size_t piece = data[0] ? data[0] : 4096;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    size_t at = 0;
    CServiceFrameReader reader([&](void* buffer, int32_t want) {
        const size_t n = std::min({size_t(want), piece, length - at});
        std::memcpy(buffer, stream + at, n);
        at += n;
        return int(n);
    });

    CServiceManager session;
    CFrameQueue queue;
    CLiveReceiver receiver(nullptr);
    receiver.Start(nullptr, &queue);
    for (int frames = 0; frames < 64; ++frames) {
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        const int total = reader.ReadFrame(header, body, false);
        if (total < 0)
            break;
        if (header.nTextLength < 0 || header.nBinLength < 0 ||
            size_t(header.nTextLength) + size_t(header.nBinLength) != body.size() ||
            size_t(total) != 12 + body.size())
            std::abort();
        CFrameSlot slot;
        if (!slot.StoreReceived(header, body.data(), int32_t(body.size())))
            std::abort();
        tagSVC_FRAME_HEADER taken{};
        std::vector<uint8_t> takenBody;
        if (!slot.TakeReceived(taken, takenBody) || takenBody != body)
            std::abort();
        CTextParams params;
        const auto* text = reinterpret_cast<const char*>(body.data());
        params.FromText(
            std::string_view(text ? text : "", text ? strnlen(text, size_t(header.nTextLength)) : 0));
        if (header.nCode == SVC_LIVE_FRAME)
            receiver.OnLiveFrame(body.data(), header.nTextLength, header.nBinLength, 0);
        session.DispatchFrame(header, std::move(body));
    }
    std::vector<uint8_t> frame;
    int32_t tag = 0;
    while (queue.Pop(frame, tag) > 0)
        QuietMainWindow::Touch(frame.data(), int32_t(frame.size()));
    receiver.Stop();
    return 0;
}
