// The page classes of the remote setup sheet by kind. A page that a later issue brings returns
// null here until it lands, and the sheet then leaves its tab out.
#include "source/center/setup/windows/AstraPreset.h"
#include "source/center/setup/windows/DizudeAudioSetup.h"
#include "source/center/setup/windows/DizudeCopyright.h"
#include "source/center/setup/windows/DizudeCurrentScreen.h"
#include "source/center/setup/windows/DizudeDivideSetup.h"
#include "source/center/setup/windows/DizudeEtcSetup.h"
#include "source/center/setup/windows/DizudeHWSetup.h"
#include "source/center/setup/windows/DizudeHWSetup2.h"
#include "source/center/setup/windows/DizudeModemSetup.h"
#include "source/center/setup/windows/DizudeMotionSetup.h"
#include "source/center/setup/windows/DizudePasswordSetup.h"
#include "source/center/setup/windows/DizudeSchedule.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/DizudeSiteInfo.h"
#include "source/center/setup/windows/DizudeSystem.h"
#include "source/center/setup/windows/DizudeTerminal.h"
#include "source/center/setup/windows/DizudeTextOverlay.h"
#include "source/center/setup/windows/HeightSetup.h"
#include "source/center/setup/windows/MotionDetect.h"
#include "source/center/setup/windows/SetupPasswordNew.h"
#include "source/center/setup/windows/UsersPageContext.h"

CPropertyPage* MakeSetupPage(SetupPageKind kind) {
    switch (kind) {
    case SetupPageKind::Hardware2:
        return new CDizudeHWSetup2;
    case SetupPageKind::Hardware:
        return new CDizudeHWSetup;
    case SetupPageKind::Motion:
        return new CDizudeMotionSetup;
    case SetupPageKind::Division:
        return new CDizudeDivideSetup;
    case SetupPageKind::Modem:
        return new CDizudeModemSetup;
    case SetupPageKind::System:
        return new CDizudeSystem;
    case SetupPageKind::Schedule:
        return new CDizudeSchedule;
    case SetupPageKind::SiteInfo:
        return new CDizudeSiteInfo;
    case SetupPageKind::Audio:
        return new CDizudeAudioSetup;
    case SetupPageKind::Etc:
        return new CDizudeEtcSetup;
    case SetupPageKind::Terminal:
        return new CDizudeTerminal;
    case SetupPageKind::Copyright:
        return new CDizudeCopyright;
    case SetupPageKind::CurrentScreen:
        return new CDizudeCurrentScreen;
    case SetupPageKind::Guard:
        return new CMotionDetect;
    case SetupPageKind::TextOverlay:
        return new CDizudeTextOverlay;
    case SetupPageKind::Password:
        return new CSetupPasswordNew(MakeUsersPageContext());
    case SetupPageKind::DvrPassword:
        return new CDizudePasswordSetup;
    case SetupPageKind::Ruler:
        return new CHeightSetup;
    case SetupPageKind::Zone:
        return new CAstraPreset;
    default:
        return nullptr;
    }
}
