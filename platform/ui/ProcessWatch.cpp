#include "platform/ui/ProcessWatch.h"

#include "platform/base/Process.h"
#include "platform/ui/UiThread.h"

#include <QCoreApplication>
#include <QTimer>

#include <optional>

namespace ui {
namespace {

// Often enough that a program that fails at once is answered before a person looks again.
constexpr int kLookMs = 100;

} // namespace

bool WhenChildEnds(int pid, std::function<void(int)> ended) {
    if (pid <= 0 || !ended)
        return false;
    return ui::OnUiThread([&]() -> bool {
        if (!QCoreApplication::instance())
            return false;
        // The timer belongs to the application, so it goes with it at the latest.
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kLookMs);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, ended = std::move(ended)] {
            std::optional<int> code = plat::WaitProcess(pid, 0);
            // Taken in elsewhere: it has ended, and how is no longer known.
            if (!code && !plat::IsProcessAlive(pid))
                code = 0;
            if (!code)
                return;
            timer->stop();
            timer->deleteLater();
            ended(*code);
        });
        timer->start();
        return true;
    });
}

} // namespace ui
