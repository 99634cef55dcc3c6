// dizude, the monitoring client: the application object's start, then the main window's message
// loop until the Close command ends it.
#include "platform/base/StartupTrace.h"
#include "platform/ui/NoticeBoxes.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/shell/windows/DizudeApp.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A site that goes away while a request is being sent must not end the client.
    std::signal(SIGPIPE, SIG_IGN);
    plat::StartupMark("main entered (libraries loaded)");
    // Library notices become message boxes from here on, before anything can give one.
    ui::NoticeBoxes notices;
    CDizudeApp app;
    QApplication qtApp(argc, argv);
    plat::StartupMark("window system up");
    // Waits that pump keep the windows served.
    InstallWindowMessagePump();
    return AfxWinMain(argc, argv);
}
