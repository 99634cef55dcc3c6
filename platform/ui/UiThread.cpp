#include "platform/ui/UiThread.h"

#include "platform/base/MessageQueue.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/ui/EventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <mutex>

namespace ui {
namespace {

const QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

std::mutex g_lock;
std::shared_ptr<plat::MessageQueue> g_uiQueue;
QPointer<QObject> g_dispatcher;
// Whether a pump event waits in Qt's queue: many posts between two turns cost one event.
std::atomic<bool> g_pumpPosted{false};

// Runs the UI thread's messages when Qt delivers the pump event.
class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kPumpEvent)
            return QObject::event(e);
        // Cleared first: a post made while the messages run schedules the next turn.
        g_pumpPosted.store(false);
        plat::PumpQueue(0);
        return true;
    }
};

// The waker of the UI thread's queue, called by whoever posts to it.
void SchedulePump() {
    if (g_pumpPosted.exchange(true))
        return;
    std::lock_guard guard(g_lock);
    if (g_dispatcher && QCoreApplication::instance())
        QCoreApplication::postEvent(g_dispatcher.data(), new QEvent(kPumpEvent));
    else
        g_pumpPosted.store(false);
}

void DeliverPosted() {
    QCoreApplication::sendPostedEvents();
}

// When the application goes: its thread's queue takes nothing more and forgets Qt.
void TearDownBridge() {
    std::shared_ptr<plat::MessageQueue> queue;
    {
        std::lock_guard guard(g_lock);
        queue.swap(g_uiQueue);
        g_dispatcher = nullptr;
    }
    if (queue) {
        queue->SetWaker(nullptr);
        queue->Close();
    }
    plat::SetThreadLoop({});
    plat::ui_wait::MarkUiThread(false);
}

} // namespace

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::shared_ptr<plat::MessageQueue> UiQueue() {
    std::lock_guard guard(g_lock);
    return g_uiQueue;
}

bool PostToUiThread(std::function<void()> fn, bool highPriority) {
    const std::shared_ptr<plat::MessageQueue> queue = UiQueue();
    return queue && queue->PostCall(std::move(fn), highPriority);
}

bool RunOnUiThread(const std::function<void()>& fn) {
    if (IsUiThread()) {
        fn();
        return true;
    }
    const std::shared_ptr<plat::MessageQueue> queue = UiQueue();
    return queue && queue->Call(fn);
}

void EndUiLoop() {
    if (const std::shared_ptr<plat::MessageQueue> queue = UiQueue())
        queue->Close();
}

void RestartUiLoop() {
    if (const std::shared_ptr<plat::MessageQueue> queue = UiQueue())
        queue->Reopen();
}

} // namespace ui

namespace {

// Runs on the UI thread as the application is made: the thread's queue is bridged into Qt's loop
// (a post wakes the loop, a turn of the loop runs the queue), every pumping wait of the message
// core on this thread turns Qt's loop, and the blocking-wait check knows its thread.
void InstallUiMessageBridge() {
    QCoreApplication* app = QCoreApplication::instance();
    const std::shared_ptr<plat::MessageQueue> queue = plat::MessageQueue::Current();
    queue->Reopen();
    {
        std::lock_guard guard(ui::g_lock);
        ui::g_uiQueue = queue;
        ui::g_dispatcher = new ui::Dispatcher;
        ui::g_dispatcher->setParent(app);
        ui::g_pumpPosted.store(false);
    }
    queue->SetWaker(ui::SchedulePump);
    plat::SetThreadLoop({ui::DeliverPosted, ui::TurnQtLoop});
    plat::ui_wait::MarkUiThread(true);
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { ui::EndUiLoop(); });
    qAddPostRoutine(ui::TearDownBridge);
    // Work posted before the application existed waits for the first turn.
    if (queue->Size() > 0)
        ui::SchedulePump();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallUiMessageBridge)
