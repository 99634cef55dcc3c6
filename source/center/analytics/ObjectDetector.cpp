/*
 * Keeps the objects in three parallel vectors, where one index means the same object in each,
 * sorted by falling size. AddObject decides whether an object is dropped, joins the list or
 * displaces others, and it alone raises the largest size. Insertion and removal must touch all
 * three vectors and the count together.
 */
#include "ObjectDetector.h"

void CObjectDetector::ClearObjects() {
    m_sizes.clear();
    m_centroids.clear();
    m_boxes.clear();
    m_objectCount = 0;
    m_largest = 0;
}

void CObjectDetector::InsertInOrder(int size, analytics::Point centroid, analytics::Rect box) {
    // Before the first smaller entry: equal sizes keep their earlier order ahead of the new one.
    size_t i = 0;
    while (i < m_sizes.size() && m_sizes[i] >= size)
        ++i;
    m_sizes.insert(m_sizes.begin() + static_cast<std::ptrdiff_t>(i), size);
    m_centroids.insert(m_centroids.begin() + static_cast<std::ptrdiff_t>(i), centroid);
    m_boxes.insert(m_boxes.begin() + static_cast<std::ptrdiff_t>(i), box);
    m_objectCount = static_cast<int>(m_sizes.size());
}

void CObjectDetector::RemoveAt(size_t i) {
    m_sizes.erase(m_sizes.begin() + static_cast<std::ptrdiff_t>(i));
    m_centroids.erase(m_centroids.begin() + static_cast<std::ptrdiff_t>(i));
    m_boxes.erase(m_boxes.begin() + static_cast<std::ptrdiff_t>(i));
    m_objectCount = static_cast<int>(m_sizes.size());
}

void CObjectDetector::AddObject(int size, analytics::Point centroid, analytics::Rect box) {
    const float largest = static_cast<float>(m_largest);
    const float offered = static_cast<float>(size);
    // With a largest size of 40 and a ratio of 0.5, 19 is dropped and 20 stays.
    if (largest * m_keepRatio > offered)
        return;
    // Every entry is then below half the new size, so the whole list can go; the first positive
    // size after a clear also lands here.
    if (offered > largest / m_keepRatio) {
        ClearObjects();
        InsertInOrder(size, centroid, box);
        m_largest = size;
        return;
    }
    if (size > m_largest) {
        m_largest = size;
        InsertInOrder(size, centroid, box);
        const float keep = static_cast<float>(m_largest) * m_keepRatio;
        // Going backwards keeps the indices still to be visited valid while entries are erased.
        for (size_t i = m_sizes.size(); i-- > 0;)
            if (static_cast<float>(m_sizes[i]) < keep)
                RemoveAt(i);
        return;
    }
    InsertInOrder(size, centroid, box);
}
