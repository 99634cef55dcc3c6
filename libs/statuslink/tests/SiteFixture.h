// A site on the loopback, made as the fake status site makes its own: the recorder's database, the
// state sets, the state monitor and the status server listening on 127.0.0.1 at a free port; and a
// station with its status client and state store connected to it.
#pragma once

#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/DizudeController.h"
#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MotionStatus.h"
#include "libs/statuslink/RecStatus.h"
#include "libs/statuslink/SensorStatus.h"
#include "libs/statuslink/StatesMonitor.h"
#include "libs/statuslink/SystemLogManager.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"
#include "testing/statussite/FakeRecorderDb.h"
#include "testing/statussite/StatusSite.h"

#include <gtest/gtest.h>

namespace statuslink_test {

// The recorder's database is the fake status site's.
using statussite::AddLogRow;
using statussite::AddMemoRow;
using statussite::CountRows;
using statussite::CreateRecorderDatabase;

struct SiteFixture : ::testing::Test {
    testing_support::TempStation station;
    ScopedTimeZone zone{"UTC"};
    statussite::SiteParts site;
    CDaoDatabase& db = site.db;
    CSystemLogManager& logs = site.logs;
    CCameraStatus& cameras = site.cameras;
    CControlStatus& controls = site.controls;
    CMotionStatus& motion = site.motion;
    CSensorStatus& sensors = site.sensors;
    CRecStatus& rec = site.rec;
    CStatesMonitor& monitor = site.monitor;
    CDizudeController& server = site.server;
    uint16_t port = 0;

    void SetUp() override {
        ASSERT_TRUE(statussite::MakeSite(site, {.database = station.Root() / "site.db"}));
        port = server.GetListenPort();
        ASSERT_NE(port, 0);
    }
};

struct StationFixture : SiteFixture {
    RecorderWindow window;
    CDizudeStateManager store;
    CClientDizudeController client;

    void SetUp() override {
        SiteFixture::SetUp();
        if (HasFatalFailure())
            return;
        store.SetNotifyHWnd(&window);
        client.SetStateMonitor(&store);
        ASSERT_EQ(client.ConnectTo("127.0.0.1", port, &window, 0, ""), 0);
        ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && server.GetConnectNum() == 1; }));
        ASSERT_EQ(window.messages.front().message, osprane::WM_SOCKET_CONNECT);
        ASSERT_EQ(window.messages.front().wParam, 0u);
        window.messages.clear();
    }
    // Pumps until the window has heard the message count times.
    bool Heard(osprane::UINT message, size_t count = 1) {
        return PumpUntil([&] { return window.Count(message) >= count; });
    }
};

} // namespace statuslink_test
