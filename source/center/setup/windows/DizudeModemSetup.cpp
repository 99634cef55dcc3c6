/*
 * Builds the communication dialog, fills it from five record files of the site and writes them
 * back on Send. OnInitDialog fetches each file into its own member record and notes whether it
 * came; the record feeds the controls and later is the base OnSend works from. PlaceButtons has to
 * run between loading the hardware record and latching the buttons, since it reads that record and
 * subclasses them. OnLineType, OnDestination and OnSetActive change the controls and the page's
 * own state; the uploads are in OnSend.
 */
#include "source/center/setup/windows/DizudeModemSetup.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/HardwareRules.h"
#include "source/center/setup/ModemRules.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupVersion.h"
#include "source/center/setup/windows/SetupHost.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The template's controls that only this file names.
constexpr int IDC_EMERGENCY_GROUP = 1520;
constexpr int IDC_SENSOR_LABEL = 1521;
constexpr int IDC_PHONE_LABEL = 1522;
constexpr int IDC_TRANSFER_LABEL = 1523;
constexpr int IDC_IP_LABEL = 1525;
constexpr int IDC_MOTION_LABEL = 1526;
constexpr int IDC_CENTRAL_PORT_LABEL = 2056;
constexpr int IDC_CENTRAL_ADDRESS_LABEL = 2057;

using Page = CDizudeModemSetup;

constexpr uint32_t IDS_BAD_PASSWORD = 62017;
constexpr uint32_t IDS_ATTENTION_TOO_LONG = 27302;
constexpr uint32_t IDS_TRANSFER_TOO_LONG = 27303;

constexpr const char* kCentralFile = "csdvr.dat";
constexpr const char* kModemFile = "ModemCfg.Dat";
constexpr const char* kCallbackFile = "CBackTel.Dat";
constexpr const char* kStreamFile = "StreamProperty.Dat";
constexpr const char* kHwFile = "HWSetup.Dat";

// The port record holds a position in this list, not a number: 0 is COM1 and 4 is COM5. Reordering
// the entries would change what a stored value means.
constexpr const char* kPorts[] = {"COM1", "COM2", "COM3", "COM4", "COM5"};
constexpr const char* kBauds[] = {"9600", "14400", "19200", "28800", "38400", "57600", "115200"};
constexpr const char* kAttention[] = {"ATZ", "AT&C1", "AT&C1M0", "ATS0=1", "ATS0=0"};
constexpr const char* kTransfer[] = {"0", "30", "60", "90", "120", "150", "180", "210", "240"};
// The keypad keys and what each writes: "1".."9", "0", ",", "<-", "Del".
struct Key {
    int id;
    const char* caption;
    // The one character OnKeypad hands to ApplyKeypadKey. The captions "<-" and "Del" are longer
    // than that, so '<' and 'D' stand for them.
    char key;
};
constexpr Key kKeys[13] = {{1327, "1", '1'},  {1328, "2", '2'}, {1329, "3", '3'}, {1330, "4", '4'},
                           {1331, "5", '5'},  {1332, "6", '6'}, {1333, "7", '7'}, {1334, "8", '8'},
                           {1335, "9", '9'},  {1343, "0", '0'}, {1342, ",", ','}, {1341, "<-", '<'},
                           {1340, "Del", 'D'}};

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// Lists the controls in template order. The order matters for the radio buttons: a group runs from
// one WS_GROUP control to the next, so the two destination buttons form one group and the five
// line types another.
std::vector<ui::DlgItem> BuildItems() {
    using ui::Ctl;
    std::vector<ui::DlgItem> v;
    const auto add = [&](Ctl kind, int id, int x, int y, int cx, int cy, const char* text, DWORD style) {
        v.push_back({kind, id, x, y, cx, cy, text, style});
    };
    // The group reaches down to the camera row, which the layout table places at 338 pixels.
    add(Ctl::Button, IDC_EMERGENCY_GROUP, 5, 5, 450, 235, "Emergency setup", kVisible | BS_GROUPBOX);
    add(Ctl::Static, IDC_MOTION_LABEL, 100, 199, 200, 8, "Motion for Emergency Message", kVisible);
    for (int n = 0; n < 16; ++n)
        add(Ctl::Button, Page::IDC_CAMERA_FIRST + n, 100 + 13 * n, 225, 12, 11, ui::kNumberTexts[n], kButton);
    add(Ctl::Static, IDC_SENSOR_LABEL, 10, 17, 200, 8, "Sensor for Emergency", kVisible);
    // The sensor buttons have two separate runs of ids. Sensor 8 (n = 7) gets 2101 + 7 = 2108,
    // while sensor 9 (n = 8) starts again at 1043; SensorButtonId must follow the same split.
    for (int n = 0; n < 16; ++n)
        add(Ctl::Button, n < 8 ? Page::IDC_SENSOR_FIRST + n : Page::IDC_SENSOR9 + n - 8, 10 + 18 * n, 28, 16,
            16, ui::kNumberTexts[n], kButton);
    add(Ctl::Button, Page::IDC_BY_PHONE, 10, 55, 10, 10, "",
        WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    add(Ctl::Static, IDC_PHONE_LABEL, 24, 56, 100, 8, "Emergency Phone Numbers", kVisible);
    add(Ctl::Edit, Page::IDC_PHONE1, 130, 53, 70, 12, "", kEdit);
    add(Ctl::Edit, Page::IDC_PHONE2, 205, 53, 70, 12, "", kEdit);
    add(Ctl::Button, Page::IDC_BY_IP, 10, 73, 10, 10, "", WS_VISIBLE | BS_AUTORADIOBUTTON);
    add(Ctl::Static, IDC_IP_LABEL, 24, 74, 100, 8, "Emergency IP Address", kVisible);
    add(Ctl::Edit, Page::IDC_IP1, 130, 71, 70, 12, "", kEdit);
    add(Ctl::Edit, Page::IDC_IP2, 205, 71, 70, 12, "", kEdit);
    add(Ctl::Static, IDC_TRANSFER_LABEL, 10, 93, 60, 8, "Transfer Time", kVisible);
    add(Ctl::ComboBox, Page::IDC_TRANSFER, 75, 91, 45, 150, "",
        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN);
    // Six keys to a row. The eighth key (k = 7) lands in column 1 of row 1, at 320, 109, and "Del"
    // (k = 12) stands alone in the third row at 300, 127. They start hidden; PlaceButtons decides
    // whether they show.
    for (int k = 0; k < 13; ++k)
        add(Ctl::Button, kKeys[k].id, 300 + 20 * (k % 6), 91 + 18 * (k / 6), 18, 16, kKeys[k].caption,
            WS_TABSTOP);
    // The central station controls are created without WS_VISIBLE and appear only when
    // PlaceButtons finds that the host is a central station.
    add(Ctl::Button, Page::IDC_CENTRAL_GROUP, 5, 245, 300, 45, "Central Station", BS_GROUPBOX);
    add(Ctl::Static, IDC_CENTRAL_ADDRESS_LABEL, 10, 258, 50, 8, "IP Address:", 0);
    add(Ctl::Edit, Page::IDC_CENTRAL_ADDRESS, 65, 256, 200, 12, "", kEdit & ~WS_VISIBLE);
    add(Ctl::Static, IDC_CENTRAL_PORT_LABEL, 10, 274, 50, 8, "Port Number:", 0);
    add(Ctl::Edit, Page::IDC_CENTRAL_PORT, 65, 272, 40, 12, "", (kEdit & ~WS_VISIBLE) | ES_NUMBER);
    // Line and modem settings: kept and written, never shown.
    static const char* const lineTexts[5] = {"PSTN", "ISDN", "Leased circuit",
                                             "LAN/PSTN/ISDN/LEASED CIRCUIT(Router)", "No connection"};
    // Only the first line type carries WS_GROUP. Without it these buttons would belong to the
    // group of the destination buttons, and a click in one set would clear the other.
    for (int t = 0; t < 5; ++t)
        add(Ctl::Button, Page::IDC_LINE_FIRST + t, 310, 190 + 10 * t, 140, 10, lineTexts[t],
            (t == 0 ? WS_GROUP : 0) | BS_AUTORADIOBUTTON);
    add(Ctl::ComboBox, Page::IDC_PORT, 310, 245, 50, 100, "", WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::ComboBox, Page::IDC_BAUD, 365, 245, 50, 100, "", WS_VSCROLL | CBS_DROPDOWN);
    add(Ctl::ComboBox, Page::IDC_IRQ, 310, 260, 50, 100, "", WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::ComboBox, Page::IDC_ATTENTION, 365, 260, 80, 100, "", WS_VSCROLL | CBS_DROPDOWN);
    add(Ctl::Edit, Page::IDC_PASSWORD, 310, 275, 50, 12, "", WS_BORDER | ES_NUMBER);
    add(Ctl::Edit, Page::IDC_CONFIRM, 365, 275, 50, 12, "", WS_BORDER | ES_NUMBER);
    add(Ctl::ComboBox, Page::IDC_BANDWIDTH, 310, 290, 80, 100, "", WS_VSCROLL | CBS_DROPDOWNLIST);
    add(Ctl::Static, IDC_SETUP_SEPARATOR, 5, 350, 450, 2, "", kVisible | SS_ETCHEDHORZ);
    const auto buttons = SetupButtonRows({.y = 356});
    v.insert(v.end(), buttons.begin(), buttons.end());
    return v;
}

// The item list is built on the first call and is static like the template made from it, so both
// outlive every page that uses them.
const ui::DlgTemplate& Template() {
    static const std::vector<ui::DlgItem> items = BuildItems();
    static const ui::DlgTemplate tpl{
        Page::IDD, 0, 0,    kSetupPageCx, kSetupPageCy, "Communication Setup", WS_CHILD | DS_CONTROL,
        nullptr,   0, items};
    return tpl;
}

constexpr ui::Caption kCaptions[] = {
    {IDC_EMERGENCY_GROUP, 60916}, // "Emergency setup"
    {IDC_MOTION_LABEL, 65087},    // "Motion for Emergency Message"
    {IDC_SENSOR_LABEL, 60917},    // "Sensor for Emergency"
    {IDC_PHONE_LABEL, 60918},     // "Emergency Phone Numbers"
    {IDC_TRANSFER_LABEL, 60919},  // "Transfer Time"
    {IDC_IP_LABEL, 65088},        // "Emergency IP Address"
    {1717, 65091},                // "Live video stream bandwidth"
    {IDC_SETUP_SEND, 64284},      // "Senddata"
    {IDC_SETUP_CLOSE, 64308},     // "Close"
};

// The cast checks nothing, so the id must be that of a combo box in the template.
CComboBox* Combo(CWnd* page, int id) {
    return static_cast<CComboBox*>(page->GetDlgItem(id));
}

void FillList(CComboBox* list, const char* const* texts, int count) {
    // Emptying the list first keeps a repeated fill from doubling the entries.
    list->ResetContent();
    for (int i = 0; i < count; ++i)
        list->AddString(texts[i]);
}

} // namespace

// Connects the controls to their handlers. The focus of the four destination edits is recorded
// because a click on a keypad key can take the focus away, and OnKeypad must still know which edit
// to write into.
CDizudeModemSetup::CDizudeModemSetup(const SiteHandle& site) : CSetupPage(Template(), site) {
    for (int t = 0; t < 5; ++t)
        MapCommand(IDC_LINE_FIRST + t, [this, t] { OnLineType(t); });
    MapCommand(IDC_BY_PHONE, [this] { OnDestination(true); });
    MapCommand(IDC_BY_IP, [this] { OnDestination(false); });
    for (const Key& k : kKeys)
        MapCommand(k.id, [this, key = k.key] { OnKeypad(key); });
    for (int id : {IDC_PHONE1, IDC_PHONE2, IDC_IP1, IDC_IP2})
        MapControl(EN_SETFOCUS, id, [this, id] { m_nKeypadTarget = id; });
}

CDizudeModemSetup::~CDizudeModemSetup() = default;

// Maps a sensor number, counted from 1, to its button id: 8 gives 2108, 9 gives 1043 and 16 gives
// 1050, just below the first camera button at 1051.
int CDizudeModemSetup::SensorButtonId(int sensor) {
    return sensor <= 8 ? IDC_SENSOR_FIRST + sensor - 1 : IDC_SENSOR9 + sensor - 9;
}

// Without a session store the initial site model and a value of 0 stand in. The count bounds both
// the parsing of the emergency list on loading and its formatting on Send.
int CDizudeModemSetup::GetSensorCount() const {
    const CSiteSetupStore* store = Site().store;
    return ModemSensorCount(store ? store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel,
                            store ? store->m_nCcValue : 0, g_pSetupHost && g_pSetupHost->IsLiteType());
}

// Takes a sensor number from 1 to 16 and answers false for any other, so the array is never read
// outside its bounds.
bool CDizudeModemSetup::IsSensorLatched(int sensor) const {
    return sensor >= 1 && sensor <= 16 && m_btnSensor[sensor - 1].IsLatched();
}

void CDizudeModemSetup::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

// Needs m_hw already loaded, because the camera buttons show only for cameras that record has in
// use. It also has to come before any SetLatched, since the buttons are subclassed here.
void CDizudeModemSetup::PlaceButtons() {
    const CLayoutTable* layout = g_pLayoutTable;
    const CSiteSetupStore* store = Site().store;
    const int32_t model = store ? store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
    const bool lite = g_pSetupHost && g_pSetupHost->IsLiteType();
    for (int n = 0; n < 16; ++n) {
        CSkinButton& camera = m_btnCamera[n];
        camera.SubclassDlgItem(IDC_CAMERA_FIRST + n, this);
        camera.SetKind(SKIN_BUTTON_LATCH, 100);
        CSkinButton& sensor = m_btnSensor[n];
        sensor.SubclassDlgItem(SensorButtonId(n + 1), this);
        sensor.SetKind(SKIN_BUTTON_LATCH, 100);
        if (layout) {
            // A copy of the layout entry, so that the new position for this page does not change
            // the shared table. The sensor button takes the same entry unaltered.
            LAYOUT_GROUP group = layout->m_aCameraButton[n];
            group.x = layout->m_aModemCamera[n].x;
            group.y = layout->m_aModemCamera[n].y;
            SkinFromLayout(camera, group, true);
            SkinFromLayout(sensor, layout->m_aCameraButton[n], false);
        }
        camera.ShowWindow(IsCameraInUse(m_hw, n) ? SW_SHOW : SW_HIDE);
        // With no host there is no rule about cameras, and each button is enabled.
        camera.EnableWindow(!g_pSetupHost || g_pSetupHost->IsCameraAllowed(n) ? TRUE : FALSE);
    }
    // Sensors 1-4 always; 5 and 6 in the lite edition or from model 1008; 7 and 8 from model 1010
    // (lite) or 1008; 9 to 16 follow each activation.
    for (int s = 4; s < 8; ++s) {
        // For sensor 7 (s = 6) at model 1008, the lite edition compares with 1010 and hides the
        // button, while the other editions compare with 1008 and show it.
        const bool shown = s < 6 ? (lite || model >= 1008) : model >= (lite ? 1010 : 1008);
        m_btnSensor[s].ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    const bool keypad = g_pSetupHost && g_pSetupHost->GetOemType() == 202;
    for (int k = 0; k < 13; ++k) {
        m_btnKey[k].SubclassDlgItem(kKeys[k].id, this);
        m_btnKey[k].ShowWindow(keypad ? SW_SHOW : SW_HIDE);
    }
    const bool central = g_pSetupHost && g_pSetupHost->IsCentralStation();
    for (int id : {int(IDC_CENTRAL_GROUP), IDC_CENTRAL_ADDRESS_LABEL, IDC_CENTRAL_PORT_LABEL,
                   int(IDC_CENTRAL_ADDRESS), int(IDC_CENTRAL_PORT)})
        GetDlgItem(id)->ShowWindow(central ? SW_SHOW : SW_HIDE);
}

BOOL CDizudeModemSetup::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    OpenBusy();
    SetControlTexts();
    FillList(Combo(this, IDC_PORT), kPorts, 5);
    FillList(Combo(this, IDC_BAUD), kBauds, 7);
    FillList(Combo(this, IDC_ATTENTION), kAttention, 5);
    FillList(Combo(this, IDC_TRANSFER), kTransfer, 9);
    Combo(this, IDC_IRQ)->ResetContent();
    for (int irq = 3; irq <= 13; ++irq)
        Combo(this, IDC_IRQ)->AddString(std::to_string(irq).c_str());

    // The record is cleared first, so a failed fetch leaves an empty address, and the port is then
    // whatever CentralPortOf makes of 0. The read is tried only after a successful fetch.
    std::memset(&m_central, 0, sizeof m_central);
    m_bCentralFetched =
        FetchFile(kCentralFile) && ReadRecordFile(SiteFile(kCentralFile), &m_central, sizeof m_central);
    m_central.dwPort = CentralPortOf(static_cast<int32_t>(m_central.dwPort));
    SetDlgItemBytes(IDC_CENTRAL_ADDRESS, GetFixedText(m_central.szAddress, sizeof m_central.szAddress));
    SetDlgItemInt(IDC_CENTRAL_PORT, m_central.dwPort, FALSE);

    m_bModemFetched = FetchFile(kModemFile) && ReadRecordFile(SiteFile(kModemFile), &m_modem, sizeof m_modem);
    if (!m_bModemFetched)
        std::memset(&m_modem, 0, sizeof m_modem);
    // A port beyond the list leaves the combo without a selection. OnSend relies on that to tell
    // an untouched value from a changed one.
    if (m_modem.dwPort < 5)
        Combo(this, IDC_PORT)->SetCurSel(static_cast<int>(m_modem.dwPort));
    // The text is set directly instead of being selected, so a rate missing from the list still
    // shows.
    SetDlgItemText(IDC_BAUD, std::to_string(m_modem.dwBaud));
    SetDlgItemInt(IDC_PASSWORD, m_modem.dwPassword, FALSE);
    // Both password edits get the same number, so OnSend finds them equal unless one of them is
    // changed.
    SetDlgItemInt(IDC_CONFIRM, m_modem.dwPassword, FALSE);
    // The record holds a list position: the entries run from 3 to 13, so a stored 2 shows "5". A
    // value above 10 selects nothing.
    Combo(this, IDC_IRQ)->SetCurSel(m_modem.dwIrq <= 10 ? static_cast<int>(m_modem.dwIrq) : -1);
    SetDlgItemBytes(IDC_ATTENTION, AttentionOf(m_modem.szAttention, sizeof m_modem.szAttention));
    m_nLineType = static_cast<int>(m_modem.dwLineType);
    // OnLineType indexes a table of five rows, so a type outside 0..4 must not reach it. Such a
    // type selects no radio button, but m_nLineType keeps it and Send puts it back.
    if (m_nLineType >= 0 && m_nLineType <= 4) {
        CheckRadioButton(IDC_LINE_FIRST, IDC_LINE_FIRST + 4, IDC_LINE_FIRST + m_nLineType);
        OnLineType(m_nLineType);
    }

    m_bCallbackFetched =
        FetchFile(kCallbackFile) && ReadRecordFile(SiteFile(kCallbackFile), &m_callback, sizeof m_callback);
    if (!m_bCallbackFetched)
        std::memset(&m_callback, 0, sizeof m_callback);
    SetDlgItemBytes(IDC_PHONE1, GetFixedText(m_callback.aszTel[0], 14));
    SetDlgItemBytes(IDC_PHONE2, GetFixedText(m_callback.aszTel[1], 14));
    SetDlgItemBytes(IDC_IP1, GetFixedText(m_callback.szIp1, 16));
    SetDlgItemBytes(IDC_IP2, GetFixedText(m_callback.szIp2, 16));
    // Settles the destination edits again, because OnLineType above ran before either radio button
    // was checked. With line type 4 and kind 0 neither branch runs: both buttons stay unchecked
    // and the edits stay locked as OnLineType left them.
    if (m_callback.dwKind != 0) {
        CheckDlgButton(IDC_BY_PHONE, BST_CHECKED);
        CheckDlgButton(IDC_BY_IP, BST_UNCHECKED);
        GetDlgItem(IDC_IP1)->EnableWindow(FALSE);
        GetDlgItem(IDC_IP2)->EnableWindow(FALSE);
        GetDlgItem(IDC_PHONE1)->EnableWindow(m_nLineType != 4 ? TRUE : FALSE);
        GetDlgItem(IDC_PHONE2)->EnableWindow(m_nLineType != 4 ? TRUE : FALSE);
    } else if (m_nLineType != 4) {
        CheckDlgButton(IDC_BY_IP, BST_CHECKED);
        CheckDlgButton(IDC_BY_PHONE, BST_UNCHECKED);
        GetDlgItem(IDC_PHONE1)->EnableWindow(FALSE);
        GetDlgItem(IDC_PHONE2)->EnableWindow(FALSE);
        GetDlgItem(IDC_IP1)->EnableWindow(TRUE);
        GetDlgItem(IDC_IP2)->EnableWindow(TRUE);
    }

    m_bStreamFetched =
        FetchFile(kStreamFile) && ReadRecordFile(SiteFile(kStreamFile), &m_stream, sizeof m_stream);
    if (!m_bStreamFetched)
        std::memset(&m_stream, 0, sizeof m_stream);
    // The site's version decides which bandwidth texts apply. The flag is kept because OnSend must
    // turn the selected position back into a code with the same list; without a session the short
    // list is used.
    m_bLongList =
        Site().session && IsSiteVersionAtLeast(Site().session->GetSiteVersion(), kVersionLongBandwidth);
    int count = 0;
    const char* const* texts = BandwidthTexts(m_bLongList, count);
    FillList(Combo(this, IDC_BANDWIDTH), texts, count);
    // A stored -1 selects nothing and locks the combo.
    if (m_stream.nBandwidth != -1)
        Combo(this, IDC_BANDWIDTH)->SetCurSel(BandwidthCodeToIndex(m_stream.nBandwidth, m_bLongList));
    else
        GetDlgItem(IDC_BANDWIDTH)->EnableWindow(FALSE);

    m_bHwFetched = FetchFile(kHwFile) && ReadRecordFile(SiteFile(kHwFile), &m_hw, sizeof m_hw);
    if (!m_bHwFetched) {
        std::memset(&m_hw, 0, sizeof m_hw);
        // The session's record fills the page even if it was never loaded, but m_bHwFromStore is
        // set only when it was. OnSend then refuses to send a record that came from neither
        // source.
        if (const CSiteSetupStore* store = Site().store) {
            std::memcpy(&m_hw, store->m_abHwSetup, sizeof m_hw);
            m_bHwFromStore = store->m_bHwLoaded != 0;
        }
    }
    PlaceButtons();
    const int sensors = GetSensorCount();
    // The text list becomes a mask with bit 0 for sensor 1, so bit 8 latches the button of sensor
    // 9. The motion mask counts cameras the same way.
    const uint16_t list =
        ParseSensorList(GetFixedText(m_hw.szEmergencySensors, sizeof m_hw.szEmergencySensors), sensors);
    for (int n = 0; n < 16; ++n) {
        m_btnSensor[n].SetLatched((list >> n) & 1);
        m_btnCamera[n].SetLatched((m_hw.dwEmergencyMotion >> n) & 1);
    }
    // The edit part accepts values outside the list, so a stored 45 shows as "45" although the
    // list steps by 30.
    SetDlgItemText(IDC_TRANSFER, std::to_string(m_hw.bTransferTime));
    CloseBusy();
    PlaceButtonRow();
    return result;
}

// Runs at each activation because the session's hardware record may have changed since the page
// was filled. A sensor no longer in use is locked and also unlatched, which takes it out of the
// list the next Send writes.
BOOL CDizudeModemSetup::OnSetActive() {
    const CSiteSetupStore* store = Site().store;
    const int sensors = GetSensorCount();
    for (int s = 0; s < sensors && s < 16; ++s) {
        // The entries from 736 on hold one value for each sensor, and zero means not in use.
        // Without a store no sensor counts as in use.
        const bool inUse = store && store->m_abHwSetup[736 + s] != 0;
        m_btnSensor[s].EnableWindow(inUse ? TRUE : FALSE);
        if (!inUse)
            m_btnSensor[s].SetLatched(false);
    }
    for (int n = 0; n < 16; ++n)
        m_btnCamera[n].EnableWindow(!g_pSetupHost || g_pSetupHost->IsCameraAllowed(n) ? TRUE : FALSE);
    // The model must be above 1008, not equal to it: with m_nCcValue 1, model 1010 shows sensors 9
    // to 16 and model 1008 hides them.
    const bool upper = store && store->m_nCcValue != 0 && store->m_nSiteModel > 1008;
    for (int s = 8; s < 16; ++s)
        m_btnSensor[s].ShowWindow(upper ? SW_SHOW : SW_HIDE);
    m_nKeypadTarget = IsDlgButtonChecked(IDC_BY_PHONE) == BST_CHECKED ? IDC_PHONE1 : IDC_IP1;
    return CSetupPage::OnSetActive();
}

// Records the line type and locks the controls it rules out. The type must be 0 to 4, since it
// indexes the table directly.
void CDizudeModemSetup::OnLineType(int type) {
    // What each line type lets the operator set.
    struct Row {
        uint32_t flag;
        bool password, numbers, sensors, portSetup;
    };
    static constexpr Row kRows[5] = {
        {1, true, true, true, true},  {0, true, true, true, true},     {0, false, false, false, true},
        {0, true, true, true, false}, {1, false, false, false, false},
    };
    const Row& row = kRows[type];
    m_nLineType = type;
    m_dwLineFlag = LineTypeFlag(type);
    for (int id : {IDC_PASSWORD, IDC_CONFIRM})
        GetDlgItem(id)->EnableWindow(row.password);
    const bool phone = IsDlgButtonChecked(IDC_BY_PHONE) == BST_CHECKED;
    // Type 3 serves both kinds of destination, so the radio button decides which pair opens. For
    // the other types the table decides about the telephone numbers alone.
    const BOOL numbers = type == 3 ? phone : row.numbers;
    GetDlgItem(IDC_PHONE1)->EnableWindow(numbers);
    GetDlgItem(IDC_PHONE2)->EnableWindow(numbers);
    // Types 0 to 2 leave the address edits and the destination buttons as they are. Type 3 opens
    // the pair that is chosen, and type 4 locks both pairs and both buttons.
    if (type == 3 || type == 4) {
        const BOOL ip = type == 3 ? !phone : FALSE;
        GetDlgItem(IDC_IP1)->EnableWindow(ip);
        GetDlgItem(IDC_IP2)->EnableWindow(ip);
        GetDlgItem(IDC_BY_PHONE)->EnableWindow(type == 3);
        GetDlgItem(IDC_BY_IP)->EnableWindow(type == 3);
    }
    for (int s = 0; s < GetSensorCount(); ++s)
        if (m_btnSensor[s].m_hWnd)
            m_btnSensor[s].EnableWindow(row.sensors);
    GetDlgItem(IDC_TRANSFER)->EnableWindow(row.sensors);
    for (int id : {IDC_PORT, IDC_BAUD, IDC_IRQ, IDC_ATTENTION})
        GetDlgItem(id)->EnableWindow(row.portSetup);
    // No edit is the target after these types until one takes the focus, a destination is chosen
    // or the page is activated again.
    if (type >= 2)
        m_nKeypadTarget = 0;
}

// Opens one pair of edits and locks the other. The locked pair keeps its text, and Send still
// reads all four edits.
void CDizudeModemSetup::OnDestination(bool phone) {
    CheckDlgButton(IDC_BY_PHONE, phone ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BY_IP, phone ? BST_UNCHECKED : BST_CHECKED);
    GetDlgItem(IDC_PHONE1)->EnableWindow(phone);
    GetDlgItem(IDC_PHONE2)->EnableWindow(phone);
    GetDlgItem(IDC_IP1)->EnableWindow(!phone);
    GetDlgItem(IDC_IP2)->EnableWindow(!phone);
    m_nKeypadTarget = phone ? IDC_PHONE1 : IDC_IP1;
}

void CDizudeModemSetup::OnKeypad(char key) {
    if (!m_nKeypadTarget)
        return;
    std::string text;
    GetDlgItemText(m_nKeypadTarget, text);
    SetDlgItemText(m_nKeypadTarget, ApplyKeypadKey(text, key));
}

// Checks every input before the first record is written, so a refused Send leaves the files and
// the site's settings alone. After that each record is tried on its own; a failure is noted and
// the next record still goes.
void CDizudeModemSetup::OnSend() {
    if (RefuseEmergencySend())
        return;
    if (GetDlgItemInt(IDC_PASSWORD, nullptr, FALSE) != GetDlgItemInt(IDC_CONFIRM, nullptr, FALSE)) {
        ShowMessage(IDS_BAD_PASSWORD);
        GetDlgItem(IDC_PASSWORD)->SetFocus();
        return;
    }
    const std::string attention = GetDlgItemBytes(IDC_ATTENTION);
    if (attention.size() > kMaxAttentionLength) {
        ShowMessage(IDS_ATTENTION_TOO_LONG);
        return;
    }
    std::string transferText;
    GetDlgItemText(IDC_TRANSFER, transferText);
    long long transfer = 0;
    try {
        // An empty field counts as 0. Text without a number, such as "abc", makes std::stoll throw
        // and becomes -1, which the range check below refuses.
        transfer = transferText.empty() ? 0 : std::stoll(transferText);
    } catch (const std::exception&) {
        transfer = -1;
    }
    if (transfer < 0 || transfer > kMaxTransferTime) {
        ShowMessage(IDS_TRANSFER_TOO_LONG);
        return;
    }
    // A central station port the operator typed is held to 1000-9999 by the class library's check,
    // which names the range; a port nobody touched goes back as the page read it.
    uint32_t centralPort = m_central.dwPort;
    std::string portText;
    GetDlgItemText(IDC_CENTRAL_PORT, portText);
    if (portText != std::to_string(m_central.dwPort)) {
        CDataExchange dx(this, TRUE);
        UINT typed = 0;
        DDX_Text(&dx, IDC_CENTRAL_PORT, typed);
        DDV_MinMaxUInt(&dx, typed, kMinCentralPort, kMaxCentralPort);
        if (dx.m_bFail)
            return;
        centralPort = typed;
    }

    // Each record goes back as the site gave it but for what the controls changed. A file the
    // site never gave is never sent (zeros would replace its settings) and the operator is told.
    std::vector<std::string> notSent, neverReceived;
    const auto send = [&](bool fetched, const char* name, const void* record, size_t size) {
        if (!fetched) {
            neverReceived.push_back(name);
            return false;
        }
        // The upload is tried only once the local file is written. True means that the site took
        // the record, and callers update their base copy on that alone.
        if (WriteRecordFile(SiteFile(name), record, size) && UploadFile(name))
            return true;
        notSent.push_back(name);
        return false;
    };

    // Changes go into a copy that replaces m_modem only after a successful upload. If the upload
    // fails, the next Send still compares with the old record and finds the same changes.
    tagMODEM_CFG modem = m_modem;
    const int port = Combo(this, IDC_PORT)->GetCurSel();
    // Compares with what the combo showed on loading. A stored port of 7 showed no selection, so
    // an untouched combo gives -1 on both sides and 7 goes back unchanged.
    if (port != (m_modem.dwPort < 5 ? static_cast<int>(m_modem.dwPort) : -1))
        modem.dwPort = static_cast<uint32_t>(port);
    std::string baud;
    GetDlgItemText(IDC_BAUD, baud);
    if (baud != std::to_string(m_modem.dwBaud))
        modem.dwBaud = static_cast<uint32_t>(std::strtoul(baud.c_str(), nullptr, 10));
    modem.dwLineType = static_cast<uint32_t>(m_nLineType);
    modem.dwPassword = GetDlgItemInt(IDC_CONFIRM, nullptr, FALSE);
    modem.dwLineFlag = m_dwLineFlag;
    const int irq = Combo(this, IDC_IRQ)->GetCurSel();
    if (irq != (m_modem.dwIrq <= 10 ? static_cast<int>(m_modem.dwIrq) : -1))
        modem.dwIrq = static_cast<uint32_t>(irq);
    // While the edit still shows the loaded command the stored bytes stay as they are. A new
    // command gets a carriage return, hence the one extra character in the limit.
    if (!ShowsBytes(IDC_ATTENTION, AttentionOf(m_modem.szAttention, sizeof m_modem.szAttention)))
        UpdateFixedText(modem.szAttention, sizeof modem.szAttention, attention + "\r",
                        kMaxAttentionLength + 1);
    // The line password keeps its form in the file, which only its owner may read.
    if (!m_bModemFetched)
        neverReceived.push_back(kModemFile);
    else if (WriteRecordFile(SiteFile(kModemFile), &modem, sizeof modem, true) && UploadFile(kModemFile))
        m_modem = modem;
    else
        notSent.push_back(kModemFile);

    tagCENTRAL_STATION central = m_central;
    TakeFixedText(IDC_CENTRAL_ADDRESS, central.szAddress, sizeof central.szAddress, 100);
    central.dwPort = CentralPortOf(centralPort);
    if (send(m_bCentralFetched, kCentralFile, &central, sizeof central))
        m_central = central;

    tagCALLBACK_TEL callback = m_callback;
    TakeFixedText(IDC_PHONE1, callback.aszTel[0], 14, 13);
    TakeFixedText(IDC_PHONE2, callback.aszTel[1], 14, 13);
    TakeFixedText(IDC_IP1, callback.szIp1, 16, 15);
    TakeFixedText(IDC_IP2, callback.szIp2, 16, 15);
    const bool byPhone = IsDlgButtonChecked(IDC_BY_PHONE) == BST_CHECKED;
    // The kind is rewritten only when the choice changed between telephone and address. A stored 2
    // counts as telephone and stays 2 while that button is checked.
    if (byPhone != (callback.dwKind != 0))
        callback.dwKind = byPhone ? 1 : 0;
    if (send(m_bCallbackFetched, kCallbackFile, &callback, sizeof callback))
        m_callback = callback;

    uint16_t sensors = 0;
    // Bits beyond the sixteen cameras have no button and stay as the site wrote them.
    uint32_t motion = m_hw.dwEmergencyMotion & ~0xFFFFu;
    for (int n = 0; n < 16; ++n) {
        if (m_btnSensor[n].IsLatched())
            sensors |= static_cast<uint16_t>(1u << n);
        // With a stored mask of 0x00030005 cameras 1 and 3 are latched. Unlatching camera 3 gives
        // 0x00030001, with the upper bits kept.
        if (m_btnCamera[n].IsLatched())
            motion |= 1u << n;
    }
    // Formatting takes the same sensor count as the parsing, so the list is written under the same
    // limit as it was read.
    const std::string list = FormatSensorList(sensors, GetSensorCount());
    UpdateFixedText(m_hw.szEmergencySensors, sizeof m_hw.szEmergencySensors, list, list.size());
    m_hw.dwEmergencyMotion = motion;
    m_hw.bTransferTime = static_cast<uint8_t>(transfer);
    // Without its own copy the page edited the session's record, which goes back in its place.
    // The session's copy follows only what the site took.
    if (send(m_bHwFetched || m_bHwFromStore, kHwFile, &m_hw, sizeof m_hw) && Site().store)
        std::memcpy(Site().store->m_abHwSetup, &m_hw, sizeof m_hw);

    const int code = IndexToBandwidthCode(Combo(this, IDC_BANDWIDTH)->GetCurSel(), m_bLongList);
    // When the selection gives no code, the stream record is neither changed nor sent, and it is
    // not reported as missing either.
    if (code != -1) {
        m_stream.nBandwidth = code;
        send(m_bStreamFetched, kStreamFile, &m_stream, sizeof m_stream);
    }
    // One report at the end covers the whole Send and keeps uploads that failed apart from files
    // the site never gave.
    ReportNotSent(notSent, neverReceived);
}
