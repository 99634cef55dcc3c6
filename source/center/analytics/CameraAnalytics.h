// The guard analytics of one camera: up to six detection areas and three counting gates, and
// their conversion to and from the camera's record of AGuardSetup.Dat.
#pragma once

#include "AnalyticsRecord.h"
#include "AreaDetector.h"
#include "GateDetector.h"

class CCameraAnalytics {
public:
    static constexpr int kMaxAreas = 6;
    static constexpr int kMaxGates = 3;
    static constexpr int kRecordSize = static_cast<int>(sizeof(tagGUARD_CAMERA));

    CCameraAnalytics();

    // The index of the new area or gate, or -1 when all are in use.
    int AddArea(const analytics::Rect& rect);
    int AddGate(analytics::Point start, analytics::Point end);
    void StartLearningAll();
    void Reset();
    bool ProcessAny(const uint8_t* image, int width, int height, int bpp);
    // Entry i of moving becomes i for each area with motion; returns the number of such areas.
    int ProcessAreas(const uint8_t* image, int width, int height, int bpp, int moving[kMaxAreas]);
    void SetPictureSize(int width, int height) {
        m_pictureWidth = width;
        m_pictureHeight = height;
    }
    bool CheckPictureSize(int width, int height) const {
        return width != m_pictureWidth || height != m_pictureHeight;
    }
    bool HasAreas() const { return m_areaCount > 0; }

    void ToRecord(tagGUARD_CAMERA& record) const;
    // Expects a camera that Reset has just emptied. Reads at most six areas and three gates, each
    // with its rectangle or ends as the record gives them, so that ToRecord writes them back.
    void FromRecord(const tagGUARD_CAMERA& record);

    int GetAreaCount() const { return m_areaCount; }
    int GetGateCount() const { return m_gateCount; }
    int GetPictureWidth() const { return m_pictureWidth; }
    int GetPictureHeight() const { return m_pictureHeight; }
    CAreaDetector& Area(int i) { return m_areas[i]; }
    const CAreaDetector& Area(int i) const { return m_areas[i]; }
    CGateDetector& Gate(int i) { return m_gates[i]; }
    const CGateDetector& Gate(int i) const { return m_gates[i]; }
    int GetSoundDuration() const { return m_soundDuration; }
    void SetSoundDuration(int seconds) { m_soundDuration = seconds; }
    int GetControlOutput() const { return m_controlOutput; }
    void SetControlOutput(int output) { m_controlOutput = output; }
    // Gives every detector the seconds clock of background refresh.
    void SetClock(const CAreaDetector::SecondsClock& clock);

private:
    int m_areaCount = 0;
    int m_gateCount = 0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    CAreaDetector m_areas[kMaxAreas];
    CGateDetector m_gates[kMaxGates];
    int m_soundDuration = 10;
    int m_controlOutput = 0;
};
