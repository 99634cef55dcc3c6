// CDizudeCopyright: the copyright page. The sheet builds it (except in the lite edition) and
// deletes it, but never shows it as a tab.
#pragma once

#include "source/center/setup/windows/SetupPage.h"

class CDizudeCopyright : public CSetupPage {
public:
    enum { IDD = 1023 };
    enum : int {
        IDC_PRODUCT = 102,
        IDC_COPYRIGHT = 1040,
        IDC_WARNING = 1979,
    };

    explicit CDizudeCopyright(const SiteHandle& site);
    ~CDizudeCopyright() override;

protected:
    BOOL OnInitDialog() override;
    // The page's Send stays hidden and disabled: the page shows texts and has no record to send.
    void OnSend() override {}

private:
    void PlaceButtons();
};
