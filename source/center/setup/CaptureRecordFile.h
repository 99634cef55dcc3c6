// The capture settings record as a page holds it between fetch and Send: the record, the record
// as the site last acknowledged it, and whether the site is old (its Capture.dat is 124 bytes).
// The Motion page and the guard page read and write Capture.dat through these rules.
#pragma once

#include "source/center/setup/MotionRecords.h"

#include <string>

class CCaptureRecordFile {
public:
    CCaptureRecordFile();

    // Reads the fetched local copy over the record (byte 124 preset to 2, a short file keeping the
    // record's tail); true when the file opened. A file that does not open changes nothing.
    bool Read(const std::string& path);
    // True when the record differs from the acknowledged copy.
    bool IsChanged() const;
    // Writes the local copy for Send when the record changed: 124 bytes for an old site, else
    // 128. 1 written (upload it, then Acknowledge), 0 unchanged (nothing to send), -1 not written.
    int WriteIfChanged(const std::string& path) const;
    // The site took the record: it becomes the change test's reference. A failed upload leaves
    // the old reference, so the next Send tries again.
    void Acknowledge();
    // The Default buttons: the camera's (0..15) picture adjustment back to neutral and its switch
    // to 1; guardPage also makes the camera colour.
    void ResetAdjustment(int camera, bool guardPage);

    bool IsLoaded() const { return m_loaded; }
    bool IsOldSite() const { return m_oldSite; }

    tagCAPTURE_SETUP m_record;
    tagCAPTURE_SETUP m_acknowledged;

private:
    bool m_loaded = false;
    bool m_oldSite = false;
};
