// The local options sheet "Setup": the system page, the display and sound page, the modem page and
// the other page, in that tab order, with OK and Cancel only (no Apply, Help hidden). OK saves each
// page that was opened, in tab order; the display page is always opened, so its OK runs on every
// OK. Cancel saves nothing.
#pragma once

#include "platform/ui/PropertySheet.h"
#include "source/center/look/windows/SetupDisplay.h"
#include "source/center/look/windows/SetupEtc.h"
#include "source/center/look/windows/SetupModem.h"
#include "source/center/look/windows/SetupSystemInfo.h"

class CLocalOptionsHost;

class CSetupSheet : public CPropertySheet {
public:
    static constexpr UINT IDS_CAPTION = 65214;
    static constexpr UINT IDS_TAB_ABOUT = 64611; // "About **": ** becomes the product title
    static constexpr UINT IDS_TAB_DISPLAY = 64603;
    static constexpr UINT IDS_TAB_MODEM = 64604;
    static constexpr UINT IDS_TAB_OTHER = 64605;

    // The main window passes itself as parent and host, its OEM variant and lite edition.
    CSetupSheet(const char* caption, CWnd* parent, UINT selectPage, CLocalOptionsHost& host, int oemType,
                bool lite);
    ~CSetupSheet() override;

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    CSetupDisplay& GetDisplayPage() { return m_display; }

    // The first tab's text: every "**" replaced by the product title.
    static std::string AboutTabText(const std::string& text, const std::string& productTitle);

private:
    CSetupSystemInfo m_systemInfo;
    CSetupModem m_modem;
    CSetupDisplay m_display;
    CSetupEtc m_etc;
};
