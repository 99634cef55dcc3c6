#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/MotionStatus.h"
#include "libs/statuslink/RecStatus.h"
#include "libs/statuslink/SensorStatus.h"
#include "libs/statuslink/StatesMonitor.h"
#include "libs/statuslink/tests/EmergencySupport.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace statuslink_test;

namespace {

// The monitor with its emergency sender in view: a station's next push waits until the sender has
// seen the station's close of the last one.
class SiteMonitor : public CStatesMonitor {
public:
    CEmergencyManager& Sender() { return m_sender; }
};

// A site whose monitor pushes its alarms to a station on the loopback.
struct MonitorFixture : ::testing::Test {
    testing_support::TempStation station;
    ScopedTimeZone zone{"UTC"};
    ScopedClock clock{1700000000};
    CCameraStatus cameras;
    CControlStatus controls;
    CMotionStatus motion;
    CSensorStatus sensors;
    CRecStatus rec;
    SiteMonitor monitor;
    RawStation center;

    void SetUp() override {
        cameras.Create(4);
        controls.Create(16);
        motion.Create(4);
        sensors.Create(4);
        ASSERT_EQ(monitor.SetCameraStateObject(&cameras), 0);
        ASSERT_EQ(monitor.SetControlObject(&controls), 0);
        ASSERT_EQ(monitor.SetMotionObject(&motion), 0);
        ASSERT_EQ(monitor.SetSensorObject(&sensors), 0);
        monitor.SetSiteInfo("SITE0001", "192.168.100.200.1", 4321, "Main gate", "extra");
        monitor.SetCenterInfo("127.0.0.1", center.Port(), 0, "");
        int32_t videoLoss[16] = {0, 0, 1}; // camera 3
        int32_t motionRef[16] = {1};       // motion 1
        int32_t sensorRef[16] = {0, 1};    // sensor 2
        monitor.SetEmergencyRef(videoLoss, motionRef, sensorRef);
    }

    // The records the next push connection to a station in the sender's place slot brought
    // (empty when none came), once the sender has seen the connection end.
    std::vector<CEmergencyInfo> Received(RawStation& at, int slot = 0) {
        std::vector<CEmergencyInfo> records;
        std::unique_ptr<PushingSite> connection = at.Accept();
        if (!connection)
            return records;
        const Pushes pushes = ReadRecords(*connection);
        EXPECT_TRUE(pushes.closed);
        for (const std::optional<CEmergencyInfo>& record : pushes.records) {
            EXPECT_TRUE(record.has_value()) << "a packet that is no push";
            if (record)
                records.push_back(*record);
        }
        connection.reset();
        EXPECT_TRUE(PumpUntil([&] { return !monitor.Sender().GetClient(slot).IsConnected(); }));
        return records;
    }
    static std::vector<std::string> Comments(const std::vector<CEmergencyInfo>& records) {
        std::vector<std::string> comments;
        for (const CEmergencyInfo& record : records)
            comments.push_back(osprane::ReadField(record.szComment));
        return comments;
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

TEST_F(MonitorFixture, AMarkedVideoLossReachesTheStationAndOthersDoNot) {
    cameras.SetOn(0);
    cameras.SetVideoLoss(2); // camera 3: marked
    cameras.SetVideoLoss(3); // camera 4: not marked
    const std::vector<CEmergencyInfo> records = Received(center);
    ASSERT_EQ(records.size(), 1u);
    const CEmergencyInfo& record = records[0];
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
    sensors.SetOn(0); // not marked
    motion.SetOn(0);  // posted
    motion.SetOff(0); // changed back before the message is handled
    EXPECT_EQ(Comments(Received(center)), std::vector<std::string>{"Sensor On #2."})
        << "the motion is over when its message is handled";
    motion.SetOn(0);
    const std::vector<CEmergencyInfo> records = Received(center);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nEventType, 5);
    EXPECT_EQ(osprane::ReadField(records[0].szComment), "Motion detection #1.");

    // Without alarm tables nothing is pushed: the next push the station sees is the sensor's
    // once the tables are back.
    monitor.ClearEmergencyRef();
    EXPECT_EQ(monitor.IsSetEmergency(), 0);
    sensors.SetOff(1);
    sensors.SetOn(1);
    int32_t sensorRef[16] = {1}; // sensor 1
    monitor.SetEmergencyRef(nullptr, nullptr, sensorRef);
    sensors.SetOff(0);
    sensors.SetOn(0);
    EXPECT_EQ(Comments(Received(center)), std::vector<std::string>{"Sensor On #1."});
}

TEST_F(MonitorFixture, EveryStationGivenIsAlarmedAndAClearedListStartsAgain) {
    RawStation second;
    monitor.SetCenterInfo("127.0.0.1", second.Port(), 0, "");
    sensors.SetOn(1);
    EXPECT_EQ(Comments(Received(center, 0)), std::vector<std::string>{"Sensor On #2."});
    EXPECT_EQ(Comments(Received(second, 1)), std::vector<std::string>{"Sensor On #2."});

    // After a clear the stations are given afresh: the first one given takes the first place
    // (without the clear a third station would find no place).
    RawStation third;
    monitor.ClearCenterInfo();
    monitor.SetCenterInfo("127.0.0.1", third.Port(), 0, "");
    monitor.SetCenterInfo("127.0.0.1", second.Port(), 0, "");
    sensors.SetOff(1);
    sensors.SetOn(1);
    EXPECT_EQ(Comments(Received(third, 0)), std::vector<std::string>{"Sensor On #2."});
    EXPECT_EQ(Comments(Received(second, 1)), std::vector<std::string>{"Sensor On #2."});
    EXPECT_FALSE(monitor.IsEnableNetwork());
}
