/*
 * Connects the current site slot to a site: a procedure passes its refusal check, obtains a site
 * record, runs the modal connect dialog and, on success, adopts the site by loading setup files
 * from its folder into the store. MayStart has to run first, because it records the starting
 * context in m_start and checks the two host pointers that later steps use unchecked. A table row
 * per procedure selects the refusal and what adoption loads. The dialogs serve window messages, so
 * slots can close or move meanwhile; StartSite therefore finds the start again by its store
 * pointer.
 */
#include "source/center/connect/ConnectProcedure.h"

#include "platform/base/FileLookup.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/ModemSettings.h"
#include "source/center/connect/PostConnectSetup.h"
#include "source/center/connect/RasDialer.h"
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int g_bConnectDlgClosed = 1;

// How each procedure reaches its site.
enum class CConnectProcedure::Procedure {
    DialInteractive,
    // LanTree and LanPreset are the two forms of ConnectLanInteractive, chosen by its usePreset
    // argument.
    LanTree,
    LanPreset,
    CommandLine,
    Emergency,
    ToSite,
    LanSite,
    DialSite,
};

namespace {

// What refuses a procedure before any dialog.
enum class Refusal {
    // MayStart still refuses such a procedure when the main window or the windows object is not
    // set.
    None,
    DialUpUp,         // a dial-up line is up: "Connecting!"
    SessionConnected, // the current session is connected: "LAN Server is already connected !!"
    LowerSlot,        // a lower slot shows the site: false, no message
};

// Reads a text field of a record up to its bound.
std::string FieldText(const char* field, size_t size) {
    // strnlen stops at the bound, so a field filled to its last byte without a terminator is read
    // whole and nothing beyond it is touched.
    return std::string(field, strnlen(field, size));
}

// Writes a text into a record field, cut to leave its terminator.
void SetField(char* field, size_t size, std::string_view text) {
    // Clearing first supplies the terminator and removes the tail of a longer old text. A field of
    // 16 bytes keeps at most 15 characters. The size must be at least 1, and the text must not lie
    // in the field itself, since it would be wiped before the copy.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Taking the array by reference lets the compiler supply the bound; a bare pointer does not
// compile here, so the size cannot disagree with the field.
template <size_t N> std::string Field(const char (&field)[N]) {
    return FieldText(field, N);
}
template <size_t N> void SetField(char (&field)[N], std::string_view text) {
    SetField(field, N, text);
}

const char* const kSecureChInfoFile = "SecureChInfo.dat";

// The stored parameter + 1, wrapping as a 32-bit word does: the file may hold any value.
int32_t PlusOne(int32_t stored) {
    // Signed overflow is undefined in C++, so the sum is done unsigned: -1 becomes 0, and
    // 2147483647 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(stored) + 1u);
}

} // namespace

// The procedures as a table: what refuses each, where its address and port come from, what it
// sets up before the dialog and what the adoption loads afterwards.
struct CConnectProcedure::ProcedureRow {
    Procedure procedure;
    Refusal refusal;
    bool dialUp;             // the site is reached over a dial-up line (address 192.168.55.1)
    bool entryPort;          // the port of the site entry, else the control port of the settings
    bool lanModeBefore;      // g_bLanMode is set before the dialog
    bool copyRecordBefore;   // the current store's site record becomes the given site's
    bool loadEtc;            // Etc.dat is loaded into the store
    bool requestOutputState; // the site is asked for its control outputs
};

const CConnectProcedure::ProcedureRow& CConnectProcedure::Row(Procedure procedure) {
    // The rows are filled by position, so a member added to or moved in ProcedureRow needs the
    // same change in each row; two swapped bools would still compile.
    static constexpr ProcedureRow kRows[] = {
        {Procedure::DialInteractive, Refusal::DialUpUp, true, false, false, false, true, false},
        {Procedure::LanTree, Refusal::SessionConnected, false, true, false, false, false, true},
        {Procedure::LanPreset, Refusal::SessionConnected, false, true, false, false, false, true},
        {Procedure::CommandLine, Refusal::SessionConnected, false, false, false, false, true, true},
        {Procedure::Emergency, Refusal::None, false, false, true, false, false, true},
        {Procedure::ToSite, Refusal::None, false, false, true, true, true, true},
        {Procedure::LanSite, Refusal::LowerSlot, false, false, true, true, true, true},
        {Procedure::DialSite, Refusal::DialUpUp, true, false, false, false, true, false},
    };
    // The lookup goes by the procedure field, so the rows need not follow the order of the enum.
    for (const ProcedureRow& row : kRows)
        if (row.procedure == procedure)
            return row;
    // A procedure without a row would get the DialInteractive one, so a new enumerator needs its
    // own row.
    return kRows[0];
}

CConnectProcedure::CConnectProcedure() : m_pDialer(std::make_unique<CRasDialer>()) {}

// Defined here, where CRasDialer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CConnectProcedure::~CConnectProcedure() = default;

bool CConnectProcedure::LoadClientConfig(CClientConfig& config) {
    // Only its effect on g_bLanMode matters here.
    int32_t type = 0, param1 = 0, param2 = 0, param3 = 0;
    ReadModemSettings(type, param1, param2, param3);

    // Read into a local first, so a failed read cannot leave half-filled options in the caller's
    // object.
    CClientConfig loaded;
    if (loaded.Read()) {
        config = loaded;
    } else {
        // A station without its options file starts with both status bars shown.
        config.SetDefaults();
        // Both bars are switched on before Save, so the new options file holds them and the next
        // start reads them back.
        config.ShowControlStatusBar(1);
        config.ShowSensorStatusBar(1);
        config.Save();
    }

    // The audio play configuration is the main window's: it loads it beside these options.
    return true;
}

bool CConnectProcedure::ReadModemSettings(int32_t& connectType, int32_t& param1, int32_t& param2,
                                          int32_t& param3) {
    CModemSettings settings;
    if (!settings.Load()) {
        // connectType is not written on this path, so the caller has to initialise it, as
        // LoadClientConfig does with 0.
        param1 = param2 = param3 = -1;
        return false;
    }
    connectType = settings.GetConnectType();
    // A stored 0 is handed out as 1 and a stored -1 as 0; the third parameter passes unchanged.
    param1 = PlusOne(settings.GetDialParam1());
    param2 = PlusOne(settings.GetDialParam2());
    param3 = settings.GetDialParam3();
    g_SiteContexts.SetLanMode(connectType == MODEM_CONNECT_LAN);
    return true;
}

void CConnectProcedure::RunSetupSheet() {
    if (!m_pMain || !m_pWindows)
        return;
    int32_t reconnectSec = 0;
    uint32_t flags = 0;
    // The interval and flags reach the main window only when the sheet answers true; otherwise
    // they are dropped.
    if (m_pWindows->RunSetupSheet(reconnectSec, flags))
        m_pMain->TakeDisplayOptions(reconnectSec, flags);
}

void CConnectProcedure::SetHost(CConnectMainWindow* main, CConnectWindows* windows) {
    // Both pointers are kept without ownership: nothing here deletes them, so they must stay valid
    // as long as procedures can run.
    m_pMain = main;
    m_pWindows = windows;
}

uint16_t CConnectProcedure::ReadControlPort() {
    return plat::ReadPort(plat::PortId::MainControl);
}

std::string CConnectProcedure::DefaultSitePassword() {
    return plat::Settings::GetString(plat::Hive::LocalMachine, kConnectKey, kSitePasswordValue,
                                     kDefaultSitePassword);
}

bool CConnectProcedure::IsPlainSiteId(std::string_view siteId) {
    // The site ID names the site's folder: it must stay inside the folder of site folders.
    return !siteId.empty() && plat::SafeJoin(".", siteId).has_value();
}

int CConnectProcedure::IsConnectFinished() const {
    return m_pMain ? m_pMain->GetConnectFinished() : 0;
}

void CConnectProcedure::ShowMessage(uint32_t stringId) {
    if (m_pWindows)
        m_pWindows->ShowMessage(LoadResString(stringId));
}

bool CConnectProcedure::IsSiteOpenInLowerSlot(const CSiteInfo& site) {
    const std::string address = Field(site.szAddress);
    const std::string siteId = Field(site.szSiteID);
    // The top slot is left out: with g_nSiteTop at 2, slots 0 and 1 are examined. Slots without a
    // store or a site record are skipped.
    for (int slot = 0; slot < g_nSiteTop && slot < kMaxSiteContexts; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        if (!store || !store->m_pSiteInfo)
            continue;
        // One match is enough, so a site with the same ID at another address counts as open. The
        // comparison is exact, including letter case.
        if (Field(store->m_pSiteInfo->szAddress) == address || Field(store->m_pSiteInfo->szSiteID) == siteId)
            return true;
    }
    return false;
}

SiteHandle CConnectProcedure::StartSite() const {
    // Unlike the lower-slot search, this one includes the top slot. The null test in the condition
    // keeps an empty start from matching an empty slot. Only pointer values are compared, so the
    // store may already be gone. A start taken in slot 2 is found in slot 1 if a slot below it has
    // closed.
    for (int slot = 0; m_start.store && slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot)
        if (g_apSiteStore[slot] == m_start.store)
            return {slot, g_apSiteSession[slot], g_apSiteStore[slot]};
    return {};
}

void CConnectProcedure::SetStartSiteId(CSiteSetupStore* store, const char* siteId) {
    if (store && store->m_pSiteInfo)
        SetField(store->m_pSiteInfo->szSiteID, siteId);
}

bool CConnectProcedure::MayStart(Procedure procedure, const CSiteInfo* site) {
    // Checked before anything else, so the procedures can use both pointers directly once this
    // method has answered true.
    if (!m_pMain || !m_pWindows)
        return false;
    // The context the caller made current: current again when the site is adopted.
    m_start = CurrentSiteHandle();
    switch (Row(procedure).refusal) {
    case Refusal::None:
        return true;
    case Refusal::DialUpUp:
        if (m_bDialUpConnected) {
            ShowMessage(IDS_CONNECTING);
            return false;
        }
        // DialInteractive passes no site, because none is chosen yet, and so skips this test;
        // DialSite passes one and is refused silently if a lower slot shows it.
        return !site || !IsSiteOpenInLowerSlot(*site);
    case Refusal::SessionConnected:
        if (m_start.session && m_start.session->IsConnected()) {
            ShowMessage(IDS_ALREADY_CONNECTED);
            return false;
        }
        return true;
    case Refusal::LowerSlot:
        return site && !IsSiteOpenInLowerSlot(*site);
    }
    return false;
}

CLanConnectOutcome CConnectProcedure::RunDialog(Procedure procedure, const CSiteInfo& site,
                                                const std::string& address, uint16_t port, bool emergency) {
    // A site tree or a dial may have come before: the start context as it is now.
    const SiteHandle start = StartSite();
    CLanConnectRequest request;
    request.session = start.session;
    request.store = start.store;
    request.siteId = Field(site.szSiteID);
    // The number becomes plain decimal text without leading zeros: 42 gives "42".
    request.password = std::to_string(site.wPassword);
    request.siteName = Field(site.szSiteName);
    request.address = address;
    request.port = port;
    request.emergency = emergency;
    CLanConnectOutcome outcome = m_pWindows->RunLanConnect(request);
    // Any other result leaves the client as it is, and the caller decides from the returned
    // outcome what to do.
    if (outcome.modalResult == kConnectDialogOk)
        AdoptSite(procedure, site, outcome);
    return outcome;
}

void CConnectProcedure::AdoptSite(Procedure procedure, const CSiteInfo& site,
                                  const CLanConnectOutcome& outcome) {
    const ProcedureRow& row = Row(procedure);
    m_pMain->SetSiteTitle("SITE : " + Field(site.szSiteID) + "(" + Field(site.szSiteName) + ")");
    // The site is adopted by the context the procedure started from, current again (found where
    // it is now, should a slot below it have closed meanwhile; gone, nothing is adopted).
    if (!g_SiteContexts.MakeCurrentHolding(m_start.store))
        return;
    // Read again after the switch, since the slot may differ from the one stored in m_start.
    const SiteHandle adopted = CurrentSiteHandle();
    CServiceManager* session = adopted.session;
    CSiteSetupStore* store = adopted.store;
    if (!session || !store)
        return;
    // File names are appended directly, so the folder text must end with its separator.
    const std::string folder = session->GetSiteFolder();
    // When the dialog did not load this setup, the store is cleared, so that the hardware setup of
    // a site shown earlier does not remain under the new one.
    if (outcome.hwLoaded)
        store->LoadHwSetup(folder + "HWSetup.dat");
    else
        store->ClearHwSetup();
    if (row.loadEtc)
        store->LoadEtcSetup(folder + "Etc.dat");
    // This one flag governs the status bars, both the AC and CC setups, the camera buttons and the
    // output request.
    if (outcome.acLoaded) {
        m_pMain->ShowStatusBars(true);
        store->LoadAcSetup(folder + "ACSetup.dat");
        store->LoadCcSetup(folder + "CCSetup.dat");
        m_pMain->EnableSiteCameraButtons();
        // The request waits until it is sent: off the window's thread.
        if (row.requestOutputState)
            m_pWindows->RunWhilePumping([session] { session->RequestOutputState(); });
    } else {
        m_pMain->ShowStatusBars(false);
        store->ClearAcSetup();
    }
}

void CConnectProcedure::NewDialer() {
    // Plain assignment would construct the new dialer before destroying the old one, so two would
    // exist for a moment.
    m_pDialer.reset(); // the old one goes first
    m_pDialer = std::make_unique<CRasDialer>();
    // The handler reads m_pWindows when an error occurs, not now, so it follows a later SetHost.
    m_pDialer->SetErrorBox([this](const std::string& text) {
        if (m_pWindows)
            m_pWindows->ShowMessage(text);
    });
}

bool CConnectProcedure::DialInteractive() {
    if (!MayStart(Procedure::DialInteractive, nullptr))
        return false;
    CSiteInfo site{};
    if (m_pWindows->RunSiteTree(1, m_start.store, site) != kConnectDialogOk) {
        // Cancelling the tree leaves the current session alone; if it is connected, its record is
        // refreshed, otherwise the call returns 0 at once.
        FetchSecureChannelInfo();
        return false;
    }
    if (!IsPlainSiteId(Field(site.szSiteID))) {
        ShowMessage(IDS_SITE_ID_NOT_PLAIN);
        return false;
    }
    NewDialer();
    // The dial has to succeed before the far-end address is asked for below. The last argument is
    // true here and false in DialSite.
    if (m_pWindows->RunDialProgress(m_pDialer.get(), site, true) != kConnectDialogOk)
        return false;
    // Over the line's IP link the site is reached as over the LAN, at the far end of the link.
    const CLanConnectOutcome outcome =
        RunDialog(Procedure::DialInteractive, site, m_pDialer->GetFarEndAddress(), ReadControlPort(), false);
    const bool connected = outcome.modalResult == kConnectDialogOk;
    if (connected) {
        // The link carries IP, so from here on the site is treated as a LAN site;
        // m_bDialUpConnected records that a dialled line lies beneath it and refuses a second
        // dial.
        g_SiteContexts.SetLanMode(true);
        m_bDialUpConnected = 1;
    }
    // This and the two steps after it run whether or not the dialog succeeded, whereas DialSite
    // marks the connection finished only on success.
    m_pMain->SetConnectFinished(1);
    SetStartSiteId(m_start.store, site.szSiteID);
    FetchSecureChannelInfo();
    return connected;
}

bool CConnectProcedure::DialSite(const CSiteInfo& site) {
    if (!MayStart(Procedure::DialSite, &site))
        return false;
    if (!IsPlainSiteId(Field(site.szSiteID))) {
        ShowMessage(IDS_SITE_ID_NOT_PLAIN);
        return false;
    }
    // The record is filled before dialling, so it names the site even if the dial fails. Only
    // these five fields change, and the port comes from the station's settings rather than from
    // the given site.
    if (m_start.store && m_start.store->m_pSiteInfo) {
        CSiteInfo& record = *m_start.store->m_pSiteInfo;
        SetField(record.szSiteName, Field(site.szSiteName));
        SetField(record.szAddress, Field(site.szAddress)); // the phone number
        SetField(record.szSiteID, Field(site.szSiteID));
        record.wPassword = site.wPassword;
        record.wPort = ReadControlPort();
    }
    NewDialer();
    if (m_pWindows->RunDialProgress(m_pDialer.get(), site, false) != kConnectDialogOk)
        return false;
    const CLanConnectOutcome outcome =
        RunDialog(Procedure::DialSite, site, m_pDialer->GetFarEndAddress(), ReadControlPort(), false);
    if (outcome.modalResult != kConnectDialogOk)
        return false;
    g_SiteContexts.SetLanMode(true);
    m_bDialUpConnected = 1;
    m_pMain->SetConnectFinished(1);
    SetStartSiteId(m_start.store, site.szSiteID);
    return true;
}

bool CConnectProcedure::ConnectLanInteractive(bool usePreset) {
    const Procedure procedure = usePreset ? Procedure::LanPreset : Procedure::LanTree;
    if (!MayStart(procedure, nullptr))
        return false;
    CSiteInfo site{};
    if (usePreset) {
        // Works on a copy, so a change to m_PresetSite while the dialog serves messages does not
        // affect this connection.
        site = m_PresetSite;
    } else if (m_pWindows->RunSiteTree(0, m_start.store, site) != kConnectDialogOk) {
        FetchSecureChannelInfo();
        return false;
    }
    if (!IsPlainSiteId(Field(site.szSiteID))) {
        ShowMessage(IDS_SITE_ID_NOT_PLAIN);
        m_pMain->SetConnectFinished(1);
        return false;
    }
    // The port is the entry's own here, while the other procedures take the control port from the
    // settings.
    const CLanConnectOutcome outcome = RunDialog(procedure, site, Field(site.szAddress), site.wPort, false);
    const bool connected = outcome.modalResult == kConnectDialogOk;
    if (usePreset) {
        if (connected) {
            // The store is looked up again because the dialog served messages; a start that has
            // closed gives null and the copy is skipped.
            if (CSiteSetupStore* store = StartSite().store; store && store->m_pSiteInfo)
                *store->m_pSiteInfo = site;
            SetStartSiteId(m_start.store, site.szSiteID);
        }
        m_pMain->SetConnectFinished(1);
        FetchSecureChannelInfo();
        return connected;
    }
    if (connected) {
        FetchSecureChannelInfo();
        return true;
    }
    m_pMain->SetConnectFinished(1);
    SetStartSiteId(m_start.store, site.szSiteID);
    // A top of 0 means a single slot. With more slots open, the failed one stays in place.
    if (g_nSiteTop == 0) {
        // The only slot held the failed connection: it goes, and the window settles for a while.
        m_pMain->CloseCurrentSite();
        PumpMessages(kFailedConnectPauseMs);
    }
    return false;
}

bool CConnectProcedure::ConnectFromCommandLine() {
    if (!MayStart(Procedure::CommandLine, nullptr))
        return false;
    std::string siteId, address, name;
    m_pMain->GetCommandLineSite(siteId, address, name);
    if (!IsPlainSiteId(siteId)) {
        ShowMessage(IDS_SITE_ID_NOT_PLAIN);
        m_pMain->SetConnectFinished(1);
        return false;
    }
    // The dialog is given the command line's texts whole; the record keeps what fits.
    CSiteInfo site{};
    SetField(site.szSiteID, siteId);
    SetField(site.szAddress, address);
    SetField(site.szSiteName, name);
    site.wPort = ReadControlPort();
    // Built by hand instead of through RunDialog, which would take the texts from the record,
    // already cut to its fields, and the password from its number.
    CLanConnectRequest request;
    request.session = m_start.session;
    request.store = m_start.store;
    request.siteId = siteId;
    request.password = DefaultSitePassword();
    request.siteName = name;
    request.address = address;
    request.port = site.wPort;
    const CLanConnectOutcome outcome = m_pWindows->RunLanConnect(request);
    const bool connected = outcome.modalResult == kConnectDialogOk;
    if (connected)
        AdoptSite(Procedure::CommandLine, site, outcome);
    // Set after success and failure alike, as on the refusal path above.
    m_pMain->SetConnectFinished(1);
    return connected;
}

void CConnectProcedure::ConnectEmergency(const std::string& address, const uint8_t* alarm) {
    // The record is tested first, so a call without one does not disturb m_start.
    if (!alarm || !MayStart(Procedure::Emergency, nullptr))
        return;
    CSiteInfo site{};
    const auto* text = reinterpret_cast<const char*>(alarm);
    // The ID occupies the bytes up to the address: 8 - 0 = 8, so eight characters are read even
    // without a terminator.
    SetField(site.szSiteID, FieldText(text + kAlarmSiteIdOffset, kAlarmAddressOffset - kAlarmSiteIdOffset));
    int32_t password = 0;
    // memcpy avoids reading an int32_t through a byte pointer that may not be aligned for it. The
    // bytes are taken in the machine's own order.
    std::memcpy(&password, alarm + kAlarmPasswordOffset, sizeof(password));
    // The record keeps only the low 16 bits, while the request below sends the full number: 70000
    // is stored as 4464 but sent as "70000".
    site.wPassword = static_cast<uint16_t>(password);
    SetField(site.szSiteName, "Emergency");
    if (!IsPlainSiteId(Field(site.szSiteID))) {
        ShowMessage(IDS_SITE_ID_NOT_PLAIN);
        return;
    }
    // Comes after the ID check, so an alarm with an unusable ID leaves the connection mode
    // unchanged.
    g_SiteContexts.SetLanMode(true);
    if (m_start.store && m_start.store->m_pSiteInfo) {
        CSiteInfo& record = *m_start.store->m_pSiteInfo;
        // The old record is wiped, so nothing of the previous site survives. The address stored
        // comes from the alarm's own field, while the dialog connects to the address argument. The
        // site ID is written only after a successful connection.
        record = CSiteInfo{};
        SetField(record.szAddress, FieldText(text + kAlarmAddressOffset, kAlarmAddressSize));
        SetField(record.szSiteName, "Emergency");
    }
    CLanConnectRequest request;
    request.session = m_start.session;
    request.store = m_start.store;
    request.siteId = Field(site.szSiteID);
    request.password = std::to_string(password);
    request.siteName = Field(site.szSiteName);
    request.address = address;
    request.port = ReadControlPort();
    request.emergency = true;
    const CLanConnectOutcome outcome = m_pWindows->RunLanConnect(request);
    if (outcome.modalResult != kConnectDialogOk)
        return;
    AdoptSite(Procedure::Emergency, site, outcome);
    m_pMain->SetConnectFinished(1);
    SetStartSiteId(m_start.store, site.szSiteID);
}

int CConnectProcedure::ConnectToSite(const CSiteInfo& site) {
    // This procedure has no refusal of its own in the table, so -1 at this point means that the
    // host pointers are not set.
    if (!MayStart(Procedure::ToSite, &site))
        return -1;
    if (!IsPlainSiteId(Field(site.szSiteID))) {
        ShowMessage(IDS_SITE_ID_NOT_PLAIN);
        return -1;
    }
    g_SiteContexts.SetLanMode(true);
    // The whole record is replaced before the dialog runs and is not restored if the connection
    // fails.
    if (m_start.store && m_start.store->m_pSiteInfo)
        *m_start.store->m_pSiteInfo = site;
    const CLanConnectOutcome outcome =
        RunDialog(Procedure::ToSite, site, Field(site.szAddress), ReadControlPort(), false);
    // The dialog's code goes back unchanged, so the caller can tell a failed connection from the
    // -1 of a refusal.
    if (outcome.modalResult != kConnectDialogOk)
        return outcome.resultCode;
    m_pMain->SetConnectFinished(1);
    SetStartSiteId(m_start.store, site.szSiteID);
    return 0;
}

bool CConnectProcedure::ConnectLanSite(const CSiteInfo& site) {
    if (!MayStart(Procedure::LanSite, &site))
        return false;
    if (!IsPlainSiteId(Field(site.szSiteID))) {
        ShowMessage(IDS_SITE_ID_NOT_PLAIN);
        return false;
    }
    g_SiteContexts.SetLanMode(true);
    if (m_start.store && m_start.store->m_pSiteInfo)
        *m_start.store->m_pSiteInfo = site;
    const CLanConnectOutcome outcome =
        RunDialog(Procedure::LanSite, site, Field(site.szAddress), ReadControlPort(), false);
    const bool connected = outcome.modalResult == kConnectDialogOk;
    // A start that closed during the dialog gives a null store, which SetStartSiteId ignores.
    if (connected)
        SetStartSiteId(StartSite().store, site.szSiteID);
    m_pMain->SetConnectFinished(1);
    return connected;
}

int CConnectProcedure::FetchSecureChannelInfo() {
    const SiteHandle site = StartSite();
    CServiceManager* session = site.session;
    if (!session || !session->IsConnected() || !m_pWindows)
        return 0;
    bool fetched = false;
    // The lambda writes to a local by reference, and the result is read straight afterwards, so
    // RunWhilePumping must not return before the work has ended.
    m_pWindows->RunWhilePumping(
        [&] { fetched = session->DownloadSetupFile(kSecureChInfoFile, CPostConnectSetup::kSetupFileFlag); });
    if (!fetched)
        return 0;
    const std::string path = session->GetSiteFolder() + kSecureChInfoFile;
    if (CSecureChInfo* record = m_pMain ? m_pMain->GetSecureChInfo(site.slot) : nullptr) {
        // The probe decides between loading the file and resetting the record, so old values are
        // not kept when the file cannot be used.
        if (record->ProbeFile(path))
            record->Load(path);
        else
            record->Reset(path, true);
    }
    // The answer reports that the file arrived, even when the main window has no record for this
    // slot.
    return 1;
}

void CConnectProcedure::HangUp() {
    if (m_pDialer)
        m_pDialer->HangUp();
    // Cleared even without a dialer; until this is 0, both dial procedures are refused with the
    // "Connecting!" message.
    m_bDialUpConnected = 0;
}
