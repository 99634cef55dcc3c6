// The object list of a detector: objects of at least half the largest size seen since the last
// clear, largest first, each with its size in blocks, centroid and inclusive bounding box.
#pragma once

#include "AnalyticsGeometry.h"

#include <cstddef>
#include <vector>

class CObjectDetector {
public:
    // Runs the detection on the detector's current data; the result is the number of active blocks.
    virtual int Detect() = 0;
    // Virtual only so that the build's destructor check holds; nothing is deleted through a base.
    virtual ~CObjectDetector() = default;

    void ClearObjects();
    void AddObject(int size, analytics::Point centroid, analytics::Rect box);

    int GetObjectCount() const { return m_objectCount; }
    int GetLargestSize() const { return m_largest; }
    int GetObjectSize(int i) const { return m_sizes[static_cast<std::size_t>(i)]; }
    analytics::Point GetCentroid(int i) const { return m_centroids[static_cast<std::size_t>(i)]; }
    analytics::Rect GetBox(int i) const { return m_boxes[static_cast<std::size_t>(i)]; }

protected:
    CObjectDetector() = default;

private:
    void InsertInOrder(int size, analytics::Point centroid, analytics::Rect box);
    void RemoveAt(std::size_t i);

    float m_keepRatio = 0.5f;
    int m_objectCount = 0;
    int m_largest = 0;
    std::vector<int> m_sizes;
    std::vector<analytics::Point> m_centroids;
    std::vector<analytics::Rect> m_boxes;
};
