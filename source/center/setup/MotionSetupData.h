// CMotionSetupData: the files the Motion page edits, Qt-free. It keeps each record with its
// as-loaded copy (what the site is known to hold), loads the page's eleven files in their fixed
// chain, sends the changed ones in their fixed order, and counts out the wait for pictures of a
// new capture size. The page moves values between these records and its controls; the session
// is reached only through MotionSiteLink, so the chain and the Send order run against any site.
#pragma once

#include "platform/imaging/MotionDetectionInfoEx.h"
#include "source/center/setup/MotionRecords.h"
#include "source/center/setup/SetupRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kMotionHwFile = "HWSetup.dat";
inline constexpr const char* kCameraSetupFile = "CameraSetup.ini";
inline constexpr const char* kMDSetupFile = "MDSetup.dat";
inline constexpr const char* kWTimeFile = "WTime.dat";
inline constexpr const char* kMdsEtcFile = "mdsEtc.dat";
inline constexpr const char* kMdsAlarmFile = "mdsAlram.dat";
inline constexpr const char* kPreAlarmFile = "preAlram.dat";
inline constexpr const char* kDCSetupFile = "DCSetup.Dat";
inline constexpr const char* kCaptureFile = "Capture.dat";
inline constexpr const char* kMotionControlFile = "MotionControlSetup.ini";
inline constexpr const char* kObjectTrackFile = "ObjectTrackSetup.Dat";
inline constexpr size_t kObjectTrackRecordSize = 15296;
inline constexpr size_t kObjectTrackFlagOffset = 46;

// What the Motion page's files need of the site.
struct MotionSiteLink {
    std::string folder;                                   // the site folder, with its trailing separator
    std::function<bool(const std::string&)> fetch;        // deletes the local copy, then downloads
    std::function<bool(const std::string&)> upload;       // uploads the local copy; true when acknowledged
    std::function<bool()> hardwareHeld;                   // the site store holds a hardware block
    std::function<bool(const std::string&)> loadHardware; // loads the fetched file into the store
    std::function<bool()> requestCapabilities;
    bool connected = true;
    bool extendedSite = false; // the site is at least "4.120 Patch1 Alpha3"
    uint32_t unitCode = 0;     // the capture unit code

    std::string File(const std::string& name) const;
};

// How the load chain ended; the failures that show a message name it.
enum class MotionLoad {
    Loaded,
    NotConnected,
    NoHardware,    // 63005
    NoMotionAreas, // 63006
    Failed,        // a file failed without a message
    NoCapture,     // 63009
};

// The outcome of a Send: the files that did not reach the site, and whether a capture size
// changed (the page then waits for a picture of the new size).
struct MotionSendResult {
    std::vector<std::string> notSent;
    bool sizeChanged = false;
};

class CMotionSetupData {
public:
    CMotionSetupData();

    // The chain: each file only while every earlier one loaded (ObjectTrackSetup.Dat, read last,
    // is not counted).
    MotionLoad LoadAll(const MotionSiteLink& link);
    // Capture.dat again into the record and its as-loaded copy (the page's activation); false
    // when it did not come.
    bool ReloadCapture(const MotionSiteLink& link);
    // The motion areas alone (step 4 of the chain, again after the new size arrived).
    bool LoadMotionAreas(const MotionSiteLink& link);

    // Sends every record that differs from its as-loaded copy, in the fixed order. A file's
    // as-loaded copy takes the record only when the file reached the site; the others are named
    // in the result and go again with the next Send. While sizeReady is false, Capture.dat and
    // MDSetup.dat wait.
    MotionSendResult SendChanged(const MotionSiteLink& link, bool sizeReady);

    bool IsExtended() const { return m_bExtended; }
    bool AreasFromIni() const { return m_bAreasFromIni; }
    bool IsOldCapture() const { return m_bOldCapture; }
    uint16_t GetTrackedMask() const { return m_wTracked; }

    CMotionDetectionInfoEx motion;
    CMotionDetectionInfoEx motionLoaded;
    tagMOTION_CONTROL control{};
    tagMOTION_CONTROL controlLoaded{};
    tagWTIME_SETUP wtime{};
    tagWTIME_SETUP wtimeLoaded{};
    uint8_t mdsEtc = 0;
    uint8_t mdsEtcLoaded = 0;
    uint8_t alarm[16] = {};
    uint8_t alarmLoaded[16] = {};
    uint8_t preAlarm[16] = {};
    uint8_t preAlarmLoaded[16] = {};
    tagDC_SETUP dc{};
    tagDC_SETUP dcLoaded{};
    tagCAPTURE_SETUP capture{};
    tagCAPTURE_SETUP captureLoaded{};
    tagADJUST_EXT adjust{};
    tagADJUST_EXT adjustLoaded{};

private:
    bool LoadCaptureFile(const MotionSiteLink& link);
    void LoadObjectTracking(const MotionSiteLink& link);

    bool m_bExtended = false;
    bool m_bAreasFromIni = false;
    bool m_bOldCapture = false;
    uint16_t m_wTracked = 0;
};

// The wait for pictures of a new capture size (timer 800002): the first poll after 3 s, then one
// a second, and no poll once 60 s have passed without a picture.
class CSizeWait {
public:
    static constexpr uint32_t kFirstPollMs = 3000;
    static constexpr uint32_t kPollMs = 1000;
    static constexpr uint32_t kBoundMs = 60000;

    enum class Step { Done, Again, GiveUp };

    // The wait begins; the interval of the first poll.
    uint32_t Start();
    // A poll ran (the timer fired after the last interval given): Done when a picture came,
    // Again (poll after kPollMs) while the bound is not reached, else GiveUp.
    Step OnPoll(bool pictureCame);
    bool IsWaiting() const { return m_bWaiting; }

private:
    bool m_bWaiting = false;
    uint32_t m_elapsed = 0;
    uint32_t m_interval = 0;
};
