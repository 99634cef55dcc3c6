#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/MotionStatus.h"
#include "libs/statuslink/RecStatus.h"
#include "libs/statuslink/SensorStatus.h"
#include "libs/statuslink/StatesMonitor.h"
#include "libs/statuslink/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace statuslink_test;

namespace {

class RecordingSender : public osprane::EmergencySender {
public:
    void AddCenter(std::string_view address, uint16_t port, int, std::string_view) override {
        centers.push_back(std::string(address) + ":" + std::to_string(port));
    }
    void ClearCenters() override { centers.clear(); }
    int Push(const CEmergencyInfo* record) override {
        pushed.push_back(*record);
        return 0;
    }
    std::vector<std::string> centers;
    std::vector<CEmergencyInfo> pushed;
};

struct MonitorFixture : ::testing::Test {
    ScopedTimeZone zone{"UTC"};
    ScopedClock clock{1700000000};
    CCameraStatus cameras;
    CControlStatus controls;
    CMotionStatus motion;
    CSensorStatus sensors;
    CRecStatus rec;
    CStatesMonitor monitor;
    RecordingSender sender;

    void SetUp() override {
        cameras.Create(4);
        controls.Create(16);
        motion.Create(4);
        sensors.Create(4);
        ASSERT_EQ(monitor.SetCameraStateObject(&cameras), 0);
        ASSERT_EQ(monitor.SetControlObject(&controls), 0);
        ASSERT_EQ(monitor.SetMotionObject(&motion), 0);
        ASSERT_EQ(monitor.SetSensorObject(&sensors), 0);
        monitor.SetEmergencySender(&sender);
        monitor.SetSiteInfo("SITE0001", "192.168.100.200.1", 4321, "Main gate", "extra");
        int32_t videoLoss[16] = {0, 0, 1}; // camera 3
        int32_t motionRef[16] = {1};       // motion 1
        int32_t sensorRef[16] = {0, 1};    // sensor 2
        monitor.SetEmergencyRef(videoLoss, motionRef, sensorRef);
    }
};

} // namespace

TEST_F(MonitorFixture, StatesAsTheStationsSeeThem) {
    cameras.SetOn(0);
    cameras.SetVideoLoss(1);
    int32_t values[16];
    monitor.GetState(values, 2);
    const std::vector<int32_t> cams(values, values + 16);
    EXPECT_EQ(cams, (std::vector<int32_t>{1, 2, 4, 4, 100, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
    controls.SetOn(15);
    monitor.GetState(values, 3);
    EXPECT_EQ(values[15], 1) << "a full set has no 100";
    EXPECT_EQ(values[0], 4);
    for (uint8_t kind : {1, 5, 9}) {
        monitor.GetState(values, kind);
        for (int32_t value : values)
            EXPECT_EQ(value, 3);
    }
    REC_STATUS status{};
    EXPECT_EQ(monitor.GetRecStatus(&status), 100);
    EXPECT_EQ(monitor.SetRecObjct(&rec), 0);
    EXPECT_EQ(monitor.GetRecStatus(&status), 0);
    EXPECT_EQ(status.nState, 2);
    EXPECT_EQ(monitor.SetCameraStateObject(nullptr), 109);
    EXPECT_EQ(monitor.SetRecObjct(nullptr), 109);
}

TEST_F(MonitorFixture, AMarkedVideoLossPushesAnEmergencyAndOthersDoNot) {
    cameras.SetOn(0);
    cameras.SetVideoLoss(2); // camera 3: marked
    cameras.SetVideoLoss(3); // camera 4: not marked
    PumpQuiet(20, 1000);
    ASSERT_EQ(sender.pushed.size(), 1u);
    const CEmergencyInfo& record = sender.pushed[0];
    EXPECT_EQ(record.nEventType, 2);
    EXPECT_EQ(record.tEventTime, 1700000000);
    EXPECT_EQ(osprane::ReadField(record.szComment), "Video loss #3.");
    EXPECT_EQ(osprane::ReadField(record.szSiteID), "SITE000") << "cut to 7 characters";
    EXPECT_EQ(osprane::ReadField(record.szAddress), "192.168.100.200");
    EXPECT_EQ(record.wPassword, 4321);
    EXPECT_EQ(osprane::ReadField(record.szSiteName), "Main gate");
    EXPECT_EQ(osprane::ReadField(record.szExtra), "extra");
    EXPECT_EQ(record.nCameraState[0], 1);
    EXPECT_EQ(record.nCameraState[2], 2);
    EXPECT_EQ(record.nCameraState[4], 100);
}

TEST_F(MonitorFixture, SensorAndMotionAlarmsAreReadWhenHandled) {
    sensors.SetOn(1); // sent: handled at once
    ASSERT_EQ(sender.pushed.size(), 1u);
    EXPECT_EQ(osprane::ReadField(sender.pushed[0].szComment), "Sensor On #2.");
    sensors.SetOn(0); // not marked
    motion.SetOn(0);  // posted
    motion.SetOff(0); // changed back before the message is handled
    PumpQuiet(20, 1000);
    EXPECT_EQ(sender.pushed.size(), 1u) << "the motion is over when its message is handled";
    motion.SetOn(0);
    PumpQuiet(20, 1000);
    ASSERT_EQ(sender.pushed.size(), 2u);
    EXPECT_EQ(sender.pushed[1].nEventType, 5);
    EXPECT_EQ(osprane::ReadField(sender.pushed[1].szComment), "Motion detection #1.");

    monitor.ClearEmergencyRef();
    EXPECT_EQ(monitor.IsSetEmergency(), 0);
    sensors.SetOff(1);
    sensors.SetOn(1);
    EXPECT_EQ(sender.pushed.size(), 2u);
}

TEST_F(MonitorFixture, StationsToAlarmGoToTheSender) {
    monitor.SetCenterInfo("10.0.0.5", 8085, 0, "");
    monitor.SetCenterInfo("10.0.0.6", 8085, 0, "");
    EXPECT_EQ(sender.centers, (std::vector<std::string>{"10.0.0.5:8085", "10.0.0.6:8085"}));
    monitor.ClearCenterInfo();
    EXPECT_TRUE(sender.centers.empty());
    EXPECT_FALSE(monitor.IsEnableNetwork());
}
