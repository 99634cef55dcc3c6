// CDizudeEtcSetup: the Other page. It switches the screen division that the site shows on its own
// monitor, at once and without Send; the list offers what the site's model and overlay flag give.
// It keeps no setup file.
#pragma once

#include "source/center/setup/windows/SetupPage.h"

#include <cstdint>
#include <vector>

class CDizudeEtcSetup : public CSetupPage {
public:
    enum { IDD = 129 };
    enum : int {
        IDC_DIVISION_LABEL = 1191,
        IDC_DIVISION = 1192,
        IDC_TRANSFER = 1000,
        IDC_UNUSED = 1001,
        IDC_SETUP_CENTER = 1009,
    };

    explicit CDizudeEtcSetup(const SiteHandle& site);
    ~CDizudeEtcSetup() override;

    // The string ids of the list's items, in list order.
    const std::vector<uint32_t>& GetItems() const { return m_items; }

protected:
    BOOL OnInitDialog() override;
    // The page's Send stays hidden: the division went to the site when it was chosen, and the
    // page keeps nothing else to send.
    void OnSend() override {}

private:
    void OnDivisionChange();

    std::vector<uint32_t> m_items;
};
