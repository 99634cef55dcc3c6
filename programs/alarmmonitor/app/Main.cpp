// sirenta, the alarm monitor: lists the alarms that sites push to the station and hands a site to
// the client; its window runs until it is ended.
#include "platform/ui/NoticeBoxes.h"
#include "programs/alarmmonitor/window/AlarmMonitorApp.h"

#include <csignal>

int main(int argc, char** argv) {
    // A site that goes away while its answer is being sent must not end the monitor.
    std::signal(SIGPIPE, SIG_IGN);
    // Library notices become message boxes from here on, before anything can give one.
    ui::NoticeBoxes notices;
    CAlarmMonitorApp app;
    return AfxWinMain(argc, argv);
}
