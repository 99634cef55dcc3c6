// Pattern tours of the PTZ view's camera: the check list of presets 1-10 (combo 1717) and the
// latching "Patten Preset" button (1798) send the tour to the site (code 431); the site reports
// tours back (code 432) for the shown camera or any connected site, kept per site slot and camera.
#include "source/center/shell/windows/DizudeDlg.h"

#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstdio>
#include <cstring>

// Bit i stands for preset i + 1, so presets 1 and 3 checked give binary 101, which is 5. Without a
// combo window the answer is 0, the same as nothing checked.
int32_t CDizudeDlg::CheckedPatternMask() {
    int32_t mask = 0;
    if (!m_comboPreset.m_hWnd)
        return 0;
    // The smaller count keeps the loop inside the list and the mask inside its ten bits.
    const int count = std::min(m_comboPreset.GetCount(), kPtzPatternPresets);
    for (int i = 0; i < count; ++i)
        if (m_comboPreset.GetCheck(i))
            mask |= 1 << i;
    return mask;
}

void CDizudeDlg::FillPresetCombo(int /*camera*/) {
    FillPatternPresets();
}

// Rebuilds the list from the mask stored for the current site slot and the panel's camera, not
// from the checks now in the combo, so it also serves to switch the panel to another camera.
BOOL CDizudeDlg::FillPatternPresets() {
    if (!m_comboPreset.m_hWnd)
        return TRUE;
    const int camera = PtzCameraNumber();
    const int32_t mask = m_PtzPanel.PatternTables().GetMask(g_nCurSite, camera);
    m_comboPreset.ResetContent();
    for (int i = 0; i < kPtzPatternPresets; ++i) {
        char name[16];
        // Two digits with a leading zero: "Preset 01" to "Preset 10".
        std::snprintf(name, sizeof name, "Preset %.2d", i + 1);
        m_comboPreset.AddString(name);
    }
    m_comboPreset.SelectAll(FALSE);
    for (int i = 0; i < kPtzPatternPresets; ++i)
        if (mask & (1 << i))
            m_comboPreset.SetCheck(i, TRUE);
    LatchButton(IDC_PATTERN_PRESET, m_PtzPanel.PatternTables().GetState(g_nCurSite, camera) != 0);
    return TRUE;
}

// The mask is stored before the button handler runs, because that handler stores only the on/off
// state. It then sends the changed tour, or sends nothing when no preset is checked.
void CDizudeDlg::OnPatternPresetSelChange() {
    m_PtzPanel.PatternTables().SetMask(g_nCurSite, PtzCameraNumber(), CheckedPatternMask());
    OnPatternPresetButton();
}

void CDizudeDlg::OnPatternPresetButton() {
    const int32_t mask = CheckedPatternMask();
    CSkinButton* button = GetSkinButton(IDC_PATTERN_PRESET);
    // A tour without presets can't be started: the button springs back and nothing goes to the
    // site.
    if (mask == 0) {
        LatchButton(IDC_PATTERN_PRESET, false);
        return;
    }
    const bool on = button && button->IsLatched();
    const int camera = PtzCameraNumber();
    // Stored before the session test, so the choice is remembered for this camera even when there
    // is no session to send it to.
    m_PtzPanel.PatternTables().SetState(g_nCurSite, camera, on ? 1 : 0);
    CServiceManager* session = g_pCurSession;
    if (!session)
        return;
    const PTZ_PATTERN_RECORD record = MakePatternRecord(camera, mask, on);
    // The lambda holds its own copy of the record, so the address passed on is that of the copy
    // and stays valid for the whole call.
    CallPumping([session, record] { session->SendPtzRawData(&record, sizeof record); });
}

void CDizudeDlg::OnPatternState(const uint8_t* bytes, size_t length) {
    PTZ_PATTERN_REPORT report;
    if (!ParsePatternRecord(bytes, length, report))
        return;
    // For the camera on the panel, the button and checks follow the report at once and the tables
    // are updated with them. A mask of 5 checks rows 0 and 2 and clears the others.
    if (m_bPtzPanel && report.camera == PtzCameraNumber()) {
        LatchButton(IDC_PATTERN_PRESET, report.state != 0);
        if (m_comboPreset.m_hWnd)
            for (int i = 0; i < kPtzPatternPresets && i < m_comboPreset.GetCount(); ++i)
                m_comboPreset.SetCheck(i, (report.mask >> i) & 1);
        m_PtzPanel.PatternTables().SetMask(g_nCurSite, report.camera, report.mask);
        m_PtzPanel.PatternTables().SetState(g_nCurSite, report.camera, report.state);
        return;
    }
    // Another camera, or a site not shown: the slot whose site ID is the record's.
    for (int slot = 0; slot < kPtzPatternSlots; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        if (!store || !store->m_pSiteInfo)
            continue;
        const char* id = store->m_pSiteInfo->szSiteID;
        // strnlen stops at the field's size, so an ID that fills szSiteID without a terminating
        // zero is still read within bounds.
        if (std::string(id, strnlen(id, sizeof store->m_pSiteInfo->szSiteID)) != report.siteId)
            continue;
        // Only the tables change here; FillPatternPresets shows the values when that camera is
        // next put on the panel. The first matching slot ends the search, and a report that
        // matches none changes nothing.
        m_PtzPanel.PatternTables().SetMask(slot, report.camera, report.mask);
        m_PtzPanel.PatternTables().SetState(slot, report.camera, report.state);
        return;
    }
}
