// A counting gate: an area detector placed around a line, which follows objects from the line's
// start towards its end with up to three tracks and counts each one that reaches the end.
#pragma once

#include "AreaDetector.h"

class CGateDetector : public CAreaDetector {
public:
    static constexpr int kTracks = 3;
    static constexpr int kMaxFollowed = 100;
    static constexpr int kMaxScope = 300;
    static constexpr int kMinScope = 20;
    static constexpr int kMaxWeight = 10;
    static constexpr int kMinWeight = 1;

    CGateDetector();

    // Places the gate around the line from start to end (picture pixels) inside a picture of the
    // given size; the count starts at 0.
    void SetLine(analytics::Point start, analytics::Point end, int pictureWidth, int pictureHeight);
    void GetLine(analytics::Point& start, analytics::Point& end) const {
        start = m_startPixels;
        end = m_endPixels;
    }
    analytics::Point GetStartBlock() const { return m_startBlock; }
    analytics::Point GetEndBlock() const { return m_endBlock; }
    double GetLength() const { return m_length; }
    void SetScope(int pixels);
    int GetScope() const;
    // The scope as a record stores it, which is GetScope's value.
    void SetStoredScope(int scope);
    double GetMaxStep() const { return m_maxStep; }
    void SetWeight(int blocks) { m_weight = blocks; }
    int GetWeight() const { return m_weight; }
    void SetCounting(int scope, int weight, int blockW, int blockH);
    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }
    analytics::Point GetTrack(int t) const { return m_tracks[t]; }

    int Process(const uint8_t* image, int width, int height, int bpp);

private:
    double Projection(analytics::Point c) const;
    void FreeTracks();

    analytics::Point m_startBlock;
    analytics::Point m_endBlock;
    analytics::Point m_startPixels;
    analytics::Point m_endPixels;
    analytics::Point m_tracks[kTracks];
    double m_maxStep = 6.0;
    int m_weight = 1;
    int m_count = 0;
    double m_length = 0.0;
};
