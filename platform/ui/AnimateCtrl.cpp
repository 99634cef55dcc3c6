/*
 * Plays a clip's frames in a child window. The public methods are thin wrappers that send ACM_
 * messages to the control's own window, and the class procedure installed by AttachClass does the
 * work. That procedure and the widget share one ClipState: messages and timer ticks change the
 * current frame and ask for a repaint, and paintEvent draws it. A clip has to be opened before it
 * can play, since playing fails while there are no frames.
 */
#include "platform/ui/AnimateCtrl.h"

#include "platform/ui/AviClip.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TimerService.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

constexpr UINT_PTR kFrameTimer = 1;

struct ClipState {
    // Keeps the source frames after PrepareFrames has made the drawn copies, so a change of style
    // can build them again.
    ui::AviClip clip;
    std::vector<QImage> shown; // frames as drawn (transparent where the background shows)
    int frame = 0;
    int to = 0;
    int from = 0;
    int repeat = 0; // plays left; -1 for ever
    bool playing = false;
};

// AttachClass fills in hwnd after the widget has been made; paintEvent looks up the style through
// it and draws nothing when the lookup finds no window data.
class ClipWidget : public QWidget {
public:
    explicit ClipWidget(QWidget* parent) : QWidget(parent), state(std::make_shared<ClipState>()) {}
    HWND hwnd = nullptr;
    std::shared_ptr<ClipState> state;

protected:
    void paintEvent(QPaintEvent*) override {
        ui::WindowData* d = ui::HandleTable::Data(hwnd);
        if (!d || state->shown.empty())
            return;
        const int last = static_cast<int>(state->shown.size()) - 1;
        const QImage& image = state->shown[static_cast<size_t>(std::clamp(state->frame, 0, last))];
        QPoint at(0, 0);
        if (d->style & ACS_CENTER)
            at = QPoint((width() - image.width()) / 2, (height() - image.height()) / 2);
        QPainter(this).drawImage(at, image);
    }
};

// The transparent colour is taken from each frame's own top-left pixel, so it may differ from
// frame to frame. A null image is still pushed, which keeps the indices of shown equal to those of
// the clip.
void PrepareFrames(ClipState& s, bool transparent) {
    s.shown.clear();
    for (int i = 0; i < s.clip.FrameCount(); ++i) {
        QImage image = s.clip.Frame(i).convertToFormat(QImage::Format_ARGB32);
        if (transparent && !image.isNull()) {
            const QRgb key = image.pixel(0, 0);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == key)
                        image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        s.shown.push_back(image);
    }
}

} // namespace

BOOL CAnimateCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SysAnimate32", nullptr, style, rect, parent, id);
}

QWidget* CAnimateCtrl::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    return new ClipWidget(parentWidget);
}

void CAnimateCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    auto* widget = static_cast<ClipWidget*>(d->widget.data());
    widget->hwnd = hwnd;
    std::shared_ptr<ClipState> state = widget->state;
    // The procedure holds the state by shared_ptr but the widget only weakly: the QPointer turns
    // null when the widget is deleted, so each update tests it first.
    QPointer<QWidget> pw = widget;
    d->classProc = [hwnd, state, pw](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        ui::WindowData* wd = ui::HandleTable::Data(hwnd);
        auto stop = [&] {
            state->playing = false;
            ui::TimerService::Kill(hwnd, kFrameTimer);
        };
        auto play = [&](int from, int to, int repeat) {
            const int count = state->clip.FrameCount();
            if (count == 0)
                return false;
            state->from = std::clamp(from, 0, count - 1);
            // A negative end means the last frame, and an end before the start is raised to it.
            // With 10 frames, from 0 to -1 plays 0 to 9, and from 12 to 3 becomes 9 to 9.
            state->to = to < 0 ? count - 1 : std::clamp(to, state->from, count - 1);
            state->repeat = repeat;
            state->frame = state->from;
            // One frame played once, as Seek asks, needs no timer: the frame is shown and the
            // control counts as not playing.
            state->playing = state->to > state->from || repeat != 1;
            if (state->playing)
                ui::TimerService::Set(hwnd, kFrameTimer, state->clip.FrameMs());
            if (pw)
                pw->update();
            return true;
        };
        switch (message) {
        case ACM_OPEN: {
            // The timer is stopped and the old frames dropped before loading, so a failed load
            // leaves an empty control. A file name in lParam goes before a resource id in wParam;
            // with both zero nothing is loaded, which is how Close empties the control.
            stop();
            state->clip.Clear();
            state->shown.clear();
            state->frame = 0;
            bool ok = false;
            if (lParam)
                ok = state->clip.Load(reinterpret_cast<const char*>(lParam));
            else if (wParam)
                ok = state->clip.Load(ui::ClipResourcePath(static_cast<UINT>(wParam)));
            if (ok)
                PrepareFrames(*state, wd && (wd->style & ACS_TRANSPARENT));
            if (pw)
                pw->update();
            if (ok && wd && (wd->style & ACS_AUTOPLAY))
                play(0, -1, -1);
            result = ok ? TRUE : FALSE;
            return true;
        }
        case ACM_PLAY:
            // The frame numbers travel as 16-bit halves of lParam. The signed cast turns 0xFFFF
            // back into -1, which play reads as "to the last frame".
            result = play(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))),
                          static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam))),
                          static_cast<int>(static_cast<intptr_t>(wParam)))
                         ? TRUE
                         : FALSE;
            return true;
        case ACM_STOP:
            stop();
            result = TRUE;
            return true;
        case ACM_ISPLAYING:
            result = state->playing ? TRUE : FALSE;
            return true;
        case WM_TIMER:
            if (wParam != kFrameTimer)
                return false;
            // A Seek during play clears the flag but leaves the timer running; the next tick ends
            // it here.
            if (!state->playing) {
                stop();
            } else if (state->frame < state->to) {
                ++state->frame;
            } else if (state->repeat > 1 || state->repeat < 0) {
                if (state->repeat > 0)
                    --state->repeat;
                state->frame = state->from;
            } else {
                stop();
            }
            if (pw)
                pw->update();
            result = 0;
            return true;
        case WM_STYLECHANGED:
            // lParam is read as the new style bits themselves. The frames are rebuilt from the
            // clip because transparency has overwritten pixels in the drawn copies.
            PrepareFrames(*state, (static_cast<DWORD>(lParam) & ACS_TRANSPARENT) != 0);
            if (pw)
                pw->update();
            result = 0;
            return true;
        default:
            return false;
        }
    };
}

BOOL CAnimateCtrl::Open(const char* fileName) {
    return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, reinterpret_cast<LPARAM>(fileName)));
}
BOOL CAnimateCtrl::Open(UINT resourceId) {
    return static_cast<BOOL>(SendMessage(ACM_OPEN, resourceId, 0));
}
BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
    // Going through int and intptr_t extends the sign, so a repeat of -1 passed as UINT arrives as
    // -1 in a 64-bit WPARAM and not as 4294967295.
    return static_cast<BOOL>(SendMessage(ACM_PLAY,
                                         static_cast<WPARAM>(static_cast<intptr_t>(static_cast<int>(repeat))),
                                         MAKELPARAM(from, to)));
}
BOOL CAnimateCtrl::Stop() {
    return static_cast<BOOL>(SendMessage(ACM_STOP));
}
BOOL CAnimateCtrl::Close() {
    return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, 0));
}
BOOL CAnimateCtrl::Seek(UINT frame) {
    return Play(frame, frame, 1);
}
BOOL CAnimateCtrl::IsPlaying() const {
    return static_cast<BOOL>(const_cast<CAnimateCtrl*>(this)->SendMessage(ACM_ISPLAYING));
}
