#include "platform/ui/UiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ui {
namespace {

// Completion of one call carried to the UI thread. The event that carries it marks it done when
// it has run, or when it is destroyed unrun (the application went away), so no caller waits for
// ever on a call that can no longer happen.
struct CallState {
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
    void Finish(bool hasRun) {
        std::lock_guard g(lock);
        done = true;
        ran = hasRun;
        cv.notify_all();
    }
};

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Qt's event queue orders each call's hand-over to the UI thread, but with locks of its own that a
// thread checker cannot see when Qt is not built for it. This count states the same order in a
// form it sees: a poster counts up once it has made the call's event, the dispatcher reads the
// count before it touches an event.
std::atomic<uint64_t> g_handOvers{0};

void HandOver(QObject* receiver, QEvent* event, Qt::EventPriority priority) {
    g_handOvers.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(receiver, event, priority);
}

class CallEvent : public QEvent {
public:
    CallEvent(std::function<void()> fn, std::shared_ptr<CallState> state)
        : QEvent(kCallEvent), m_fn(std::move(fn)), m_state(std::move(state)) {}
    ~CallEvent() override {
        if (m_state && !m_ran)
            m_state->Finish(false);
    }
    void Run() {
        m_ran = true;
        m_fn();
        if (m_state)
            m_state->Finish(true);
    }

private:
    std::function<void()> m_fn;
    std::shared_ptr<CallState> m_state;
    bool m_ran = false;
};

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        g_handOvers.load(std::memory_order_acquire);
        if (e->type() != kCallEvent)
            return QObject::event(e);
        static_cast<CallEvent*>(e)->Run();
        return true;
    }
};

std::mutex g_dispatcherLock;
QPointer<Dispatcher> g_dispatcher;

// The dispatcher lives on the application's thread and goes with the application.
Dispatcher* GetDispatcher() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    std::lock_guard g(g_dispatcherLock);
    if (!g_dispatcher) {
        auto* d = new Dispatcher;
        if (QThread::currentThread() == app->thread()) {
            d->setParent(app);
        } else {
            d->moveToThread(app->thread());
            QObject::connect(
                app, &QObject::destroyed, d, [d] { delete d; }, Qt::DirectConnection);
        }
        g_dispatcher = d;
    }
    return g_dispatcher.data();
}

} // namespace

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool PostToUiThread(std::function<void()> fn, bool highPriority) {
    Dispatcher* d = GetDispatcher();
    if (!d)
        return false;
    HandOver(d, new CallEvent(std::move(fn), nullptr),
             highPriority ? Qt::HighEventPriority : Qt::NormalEventPriority);
    return true;
}

bool RunOnUiThread(const std::function<void()>& fn) {
    if (IsUiThread()) {
        fn();
        return true;
    }
    Dispatcher* d = GetDispatcher();
    if (!d)
        return false;
    auto state = std::make_shared<CallState>();
    // The function is only referenced: this thread waits until it has run or was dropped.
    HandOver(d, new CallEvent([&fn] { fn(); }, state), Qt::HighEventPriority);
    std::unique_lock g(state->lock);
    state->cv.wait(g, [&] { return state->done; });
    return state->ran;
}

} // namespace ui
