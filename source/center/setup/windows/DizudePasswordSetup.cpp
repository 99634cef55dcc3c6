/*
 * Shows and sends a site's user rights and its passwords. On opening, the two rights files are
 * fetched and shown as check boxes, and the user's name decides which controls take input. The
 * nine password fields are mirrored in m_texts, which the on-screen keypad edits and which is
 * refreshed when a field loses the focus. Send uploads changed rights first, then plans the
 * password changes, writes them to the site's profile, and builds and uploads an image from it.
 * Typed passwords are overwritten once they are no longer needed.
 */
#include "source/center/setup/windows/DizudePasswordSetup.h"

#include "platform/strings/ResString.h"
#include "platform/tools/VProfile.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/PaintDC.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Page = CDizudePasswordSetup;

// Indexed by level from 0, like m_rights and m_bRightsRead.
constexpr const char* kRightsFiles[2] = {"PSUser1.Dat", "PSUser2.Dat"};
constexpr const char* kProfileFile = "DPassword.ini";
// Built from the profile above on Send and uploaded in its place; the profile itself is not sent.
constexpr const char* kImageFile = "DPassword.dat";

constexpr int IDC_SETUP_LISTS = 1086;
constexpr int IDC_LEVEL1_HEADING = 1087;
constexpr int IDC_LEVEL2_HEADING = 1088;
constexpr int IDC_PASSWORD_GROUP = 1094;
constexpr int IDC_OLD_LABEL = 1098;     // 1098-1100
constexpr int IDC_NEW_LABEL = 1101;     // 1101-1103
constexpr int IDC_CONFIRM_LABEL = 1104; // 1104-1106

constexpr uint32_t IDS_PASSWORD_BUSY = 27380; // "Password Setup download!!"

// The nine fields in the order of the page's texts.
constexpr int kFieldIds[Page::kFields] = {2125, 2126, 2127, 2128, 2129, 2130, 2131, 2132, 2133};

// The position in this array is the key's index everywhere: in the string numbers below, in
// kKeyIds, in m_btnKeys and in the layout table's keypad entries. A new order has to be made in
// all of them.
constexpr const char* kKeyTexts[Page::kKeys] = {"Del", "1", "2", "3", "4", "5", "6",
                                                "7",   "8", "9", ",", "0", "<-"};
constexpr uint32_t kKeyStrings[Page::kKeys] = {64234, 64235, 64236, 64237, 64238, 64239, 64240,
                                               64241, 64242, 64243, 64244, 64245, 64246};

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// An auto check box flips itself on a click, so no handler is needed; the boxes are read back only
// on Send.
constexpr DWORD kBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kPasswordEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD;

// Builds the page's controls in code from the rights and level tables, so a row added there gets
// its controls here. Rights rows are 12 units apart, the fourth (i = 3) at 27 + 36 = 63. The
// password columns are 95 units apart, at x = 12, 107 and 202.
std::vector<ui::DlgItem> BuildItems() {
    using ui::Ctl;
    std::vector<ui::DlgItem> v;
    const auto add = [&](Ctl kind, int id, int x, int y, int cx, int cy, const char* text, DWORD style) {
        v.push_back({kind, id, x, y, cx, cy, text, style});
    };
    add(Ctl::Button, IDC_SETUP_LISTS, 5, 5, 290, 200, "Setup lists", kVisible | BS_GROUPBOX);
    add(Ctl::Static, IDC_LEVEL1_HEADING, 190, 15, 40, 8, "Level 1", kVisible);
    add(Ctl::Static, IDC_LEVEL2_HEADING, 235, 15, 40, 8, "Level 2", kVisible);
    for (size_t i = 0; i < kDvrRightsSize; ++i) {
        const DVR_RIGHT_ROW& row = kDvrRightRows[i];
        const int y = 27 + 12 * static_cast<int>(i);
        add(Ctl::Static, row.labelId, 15, y + 1, 165, 8, row.english, kVisible);
        // The boxes are bare: their row's label says what they hold.
        add(Ctl::Button, row.level1Box, 197, y, 10, 10, "", kBox);
        add(Ctl::Button, row.level2Box, 242, y, 10, 10, "", kBox);
    }
    add(Ctl::Button, IDC_PASSWORD_GROUP, 5, 210, 290, 110, "Password change", kVisible | BS_GROUPBOX);
    for (size_t level = 0; level < kDvrLevels; ++level) {
        const DVR_LEVEL& row = kDvrLevelRows[level];
        const int x = 12 + 95 * static_cast<int>(level);
        const int n = static_cast<int>(level);
        add(Ctl::Static, row.headingId, x, 222, 85, 8, row.englishHeading, kVisible);
        add(Ctl::Static, IDC_OLD_LABEL + n, x, 234, 85, 8, "Old password", kVisible);
        add(Ctl::Edit, row.oldField, x, 243, 85, 12, "", kPasswordEdit);
        add(Ctl::Static, IDC_NEW_LABEL + n, x, 259, 85, 8, "New password", kVisible);
        add(Ctl::Edit, row.newField, x, 268, 85, 12, "", kPasswordEdit);
        add(Ctl::Static, IDC_CONFIRM_LABEL + n, x, 284, 85, 8, "Confirm", kVisible);
        add(Ctl::Edit, row.confirmField, x, 293, 85, 12, "", kPasswordEdit);
    }
    // The keypad: "Del" alone on the top row, three columns of four rows under it.
    add(Ctl::Button, Page::kKeyIds[0], 345, 20, 28, 14, kKeyTexts[0], kButton);
    // Keys 1 to 12 fill the grid row by row. Key 5 has (5 - 1) % 3 = 1 and (5 - 1) / 3 = 1, so it
    // sits in the second column and second row, at x = 346, y = 55.
    for (int k = 1; k < Page::kKeys; ++k)
        add(Ctl::Button, Page::kKeyIds[k], 320 + 26 * ((k - 1) % 3), 38 + 17 * ((k - 1) / 3), 24, 15,
            kKeyTexts[k], kButton);
    add(Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", kVisible | SS_ETCHEDHORZ);
    const auto buttons = SetupButtonRows();
    v.insert(v.end(), buttons.begin(), buttons.end());
    return v;
}

// Built on first use and shared by all instances of the page. The items are declared before the
// template that is made from them, and both last until the program ends.
const ui::DlgTemplate& Template() {
    static const std::vector<ui::DlgItem> items = BuildItems();
    static const ui::DlgTemplate tpl{
        Page::IDD, 0, 0,    kSetupPageCx, kSetupPageCy, "Password Setup", WS_CHILD | DS_CONTROL,
        nullptr,   0, items};
    return tpl;
}

// Holds the captions that do not depend on the rights, level or key tables; SetControlTexts sets
// those separately.
constexpr ui::Caption kCaptions[] = {
    {IDC_SETUP_SEND, 64247},        // "Senddata"
    {IDC_SETUP_LISTS, 64248},       // "Setup lists"
    {IDC_LEVEL1_HEADING, 64249},    // "Level 1"
    {IDC_LEVEL2_HEADING, 64250},    // "Level 2"
    {IDC_PASSWORD_GROUP, 64269},    // "Password change"
    {IDC_OLD_LABEL, 64273},         // "Old password"
    {IDC_OLD_LABEL + 1, 64274},     // "Old password"
    {IDC_OLD_LABEL + 2, 64275},     // "Old password"
    {IDC_NEW_LABEL, 64276},         // "New password"
    {IDC_NEW_LABEL + 1, 64277},     // "New password"
    {IDC_NEW_LABEL + 2, 64278},     // "New password"
    {IDC_CONFIRM_LABEL, 64279},     // "Confirm"
    {IDC_CONFIRM_LABEL + 1, 64280}, // "Confirm"
    {IDC_CONFIRM_LABEL + 2, 64281}, // "Confirm"
    {IDC_SETUP_CLOSE, 64282},       // "Close"
    {IDC_SETUP_HELP, 64283},        // "Help"
};

// Turns a control id into its index in m_texts, or -1 for an id that is not one of the nine
// fields. Callers must check for -1 before indexing.
int FieldIndex(int id) {
    const auto* at = std::find(std::begin(kFieldIds), std::end(kFieldIds), id);
    return at == std::end(kFieldIds) ? -1 : static_cast<int>(at - std::begin(kFieldIds));
}

// Overwrites a text's characters before dropping them, so a typed password does not linger in
// the page's memory after Send.
void Wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

CVProfile SiteProfile(const SiteHandle& site) {
    return CVProfile(CSetupPage::SiteFile(site, kProfileFile));
}

} // namespace

// The handlers take id by value, since the loop variable is gone by the time they run. Focus
// changes are followed because a click on a keypad button takes the focus away from the field it
// should type into.
CDizudePasswordSetup::CDizudePasswordSetup(const SiteHandle& site) : CSetupPage(Template(), site) {
    for (int id : kKeyIds)
        MapCommand(id, [this, id] { OnKey(id); });
    for (int id : kFieldIds) {
        MapControl(EN_SETFOCUS, id, [this, id] { OnFieldFocus(id); });
        MapControl(EN_KILLFOCUS, id, [this, id] { OnFieldBlur(id); });
    }
}

// Covers a page that is closed without Send, or after a Send that left the texts in place for
// correction.
CDizudePasswordSetup::~CDizudePasswordSetup() {
    WipeTexts();
}

// A string that is missing leaves the English text of the template in place. Rows with englishFor
// set take their text through the English lookup instead of the normal one.
void CDizudePasswordSetup::SetControlTexts() {
    const auto set = [this](int id, uint32_t stringId, bool english = false) {
        const std::string text = english ? LoadResStringEnglishFor(stringId) : LoadResString(stringId);
        if (!text.empty())
            SetDlgItemText(id, text);
    };
    for (const DVR_RIGHT_ROW& row : kDvrRightRows)
        set(row.labelId, row.stringId, row.englishFor);
    for (const DVR_LEVEL& level : kDvrLevelRows)
        set(level.headingId, level.headingString);
    for (int k = 0; k < kKeys; ++k)
        set(kKeyIds[k], kKeyStrings[k]);
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

// Attaches the skinned buttons to the template's key controls. Without a layout table they stay
// where the template put them and are not skinned.
void CDizudePasswordSetup::PlaceKeypad() {
    const CLayoutTable* layout = g_pLayoutTable;
    for (int k = 0; k < kKeys; ++k) {
        CSkinButton& button = m_btnKeys[static_cast<size_t>(k)];
        button.SubclassDlgItem(kKeyIds[k], this);
        if (layout) {
            const LAYOUT_KEY& key = layout->m_aKeypadKey[k];
            SkinFromLayout(button, LAYOUT_GROUP{key.x, key.y, key.bx, key.by, key.cx, key.cy, 1}, true);
        }
        button.ShowWindow(SW_SHOW);
    }
}

// Must run after the rights files were fetched, since it looks at m_bRightsRead. Only the top user
// can edit rights, and the division row is locked in both columns on the models that
// IsDvrDivisionLocked names.
void CDizudePasswordSetup::EnableByUser(const std::string& user, int32_t siteModel) {
    const bool top = user == kDvrTopUser;
    for (size_t i = 0; i < kDvrRightsSize; ++i) {
        const DVR_RIGHT_ROW& row = kDvrRightRows[i];
        const bool locked = i == kDvrRightDivision && IsDvrDivisionLocked(siteModel);
        // A column that was not read is never sent, so its boxes take no edits either.
        GetDlgItem(row.level1Box)->EnableWindow(top && !locked && m_bRightsRead[0] ? TRUE : FALSE);
        GetDlgItem(row.level2Box)->EnableWindow(top && !locked && m_bRightsRead[1] ? TRUE : FALSE);
    }
    // A Level 1 or Level 2 operator changes only the own level's password; the top user sets
    // Levels 1 and 2 without their old passwords.
    for (size_t level = 0; level < kDvrLevels; ++level) {
        const DVR_LEVEL& row = kDvrLevelRows[level];
        // For "User1" the row whose user is "User1" is own and stays enabled, while the rows of
        // the other levels become other and are disabled.
        const bool own = user == row.user;
        const bool other = (user == "User1" || user == "User2") && !own;
        for (int id : {row.oldField, row.newField, row.confirmField}) {
            // The last level is left out: the top user still has to type the old password to
            // change it.
            const bool oldOfLower = top && id == row.oldField && level < kDvrLevels - 1;
            GetDlgItem(id)->EnableWindow(other || oldOfLower ? FALSE : TRUE);
        }
    }
}

// Any nonzero byte shows as checked, so a box cannot tell a 1 from another nonzero value. That is
// why SendRights starts from the stored bytes and not from the boxes alone.
void CDizudePasswordSetup::ShowRights(int level) {
    const DVR_RIGHTS& rights = m_rights[static_cast<size_t>(level)];
    for (size_t i = 0; i < kDvrRightsSize; ++i) {
        const DVR_RIGHT_ROW& row = kDvrRightRows[i];
        CheckDlgButton(level == 0 ? row.level1Box : row.level2Box, rights[i] ? BST_CHECKED : BST_UNCHECKED);
    }
}

// The base class comes first because the later steps need the controls to exist. Rights are
// fetched before the boxes are shown and enabled, as both depend on which files arrived.
BOOL CDizudePasswordSetup::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    PlaceKeypad();
    PlaceButtonRow();
    const std::string user = ReadDvrUser(SiteProfile(Site()));
    // A 13-byte file from an older recorder leaves the last function not allowed.
    for (DVR_RIGHTS& rights : m_rights)
        rights[kDvrRightSecureSearch] = 0;
    OpenBusy(IDS_PASSWORD_BUSY);
    for (int level = 0; level < 2; ++level) {
        const char* file = kRightsFiles[level];
        // The file is read into a copy, so a read that fails halfway leaves m_rights untouched.
        // The copy carries the zero set above, which a shorter file does not overwrite.
        DVR_RIGHTS read = m_rights[static_cast<size_t>(level)];
        // The local file is read only when the fetch succeeded; otherwise a copy left from an
        // earlier session would pass for the recorder's current rights.
        m_bRightsRead[static_cast<size_t>(level)] =
            FetchFile(file) && ReadRecordFile(SiteFile(file), read.data(), read.size());
        if (m_bRightsRead[static_cast<size_t>(level)])
            m_rights[static_cast<size_t>(level)] = read;
    }
    CloseBusy();
    for (int level = 0; level < 2; ++level)
        if (m_bRightsRead[static_cast<size_t>(level)])
            ShowRights(level);
    // Without a store the initial site model decides whether the division row is locked.
    EnableByUser(user, Site().store ? Site().store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel);
    SetControlTexts();
    return result;
}

void CDizudePasswordSetup::OnPaint() {
    // Created before the early return, because constructing it validates the window; without that
    // Windows would keep sending paint messages.
    CPaintDC dc(this);
    const CDibEx* skin = g_pDizudeSetupSheet ? g_pDizudeSetupSheet->GetSkin() : nullptr;
    const CLayoutTable* layout = g_pLayoutTable;
    if (!skin || !layout)
        return;
    const LAYOUT_PIECE& piece = layout->m_KeypadPiece;
    skin->DrawArea(&dc, POINT{piece.x, piece.y}, POINT{piece.sx, piece.sy}, SIZE{piece.cx, piece.cy},
                   SRCCOPY);
}

// The id is kept when the focus leaves, so that the keypad knows which field was last in use.
void CDizudePasswordSetup::OnFieldFocus(int id) {
    m_nCurrentField = id;
}

// Takes what was typed on the keyboard into m_texts. This happens before a keypad click reaches
// OnKey, as the button takes the focus on the press and reports the click on release, so the key
// is added to the current text.
void CDizudePasswordSetup::OnFieldBlur(int id) {
    const int index = FieldIndex(id);
    if (index < 0)
        return;
    std::string text;
    GetDlgItemText(id, text);
    // The old text is overwritten first, since the move assignment alone gives no promise to clear
    // its characters.
    Wipe(m_texts[static_cast<size_t>(index)]);
    m_texts[static_cast<size_t>(index)] = std::move(text);
}

// Edits the stored text of the last focused field and then shows it. Nothing happens while no
// password field has been chosen.
void CDizudePasswordSetup::OnKey(int id) {
    const int index = FieldIndex(m_nCurrentField);
    if (index < 0)
        return;
    std::string& text = m_texts[static_cast<size_t>(index)];
    switch (id) {
    case 1340: // Del
        Wipe(text);
        break;
    case 1341: // <-
        if (!text.empty()) {
            // The removed character is zeroed first, for the same reason as in Wipe.
            text.back() = '\0';
            text.pop_back();
        }
        break;
    case 1342:
        text.push_back(',');
        break;
    case 1343:
        text.push_back('0');
        break;
    default:
        // Nine consecutive ids stand for the digits 1 to 9: id 1330 gives '1' + 3, which is '4'.
        // Zero and the comma have ids of their own above, and other ids add nothing.
        if (id >= 1327 && id <= 1335)
            text.push_back(static_cast<char>('1' + (id - 1327)));
        break;
    }
    ShowTexts();
}

// Sets all nine fields from m_texts, so anything typed but not yet taken over would be lost.
// OnFieldBlur and TakeTexts keep the two in step.
void CDizudePasswordSetup::ShowTexts() {
    for (int i = 0; i < kFields; ++i)
        SetDlgItemText(kFieldIds[i], m_texts[static_cast<size_t>(i)]);
}

// Reads the fields directly, so that Send also gets the text of a field that still has the focus
// and has seen no blur.
void CDizudePasswordSetup::TakeTexts() {
    for (int i = 0; i < kFields; ++i) {
        std::string text;
        GetDlgItemText(kFieldIds[i], text);
        Wipe(m_texts[static_cast<size_t>(i)]);
        m_texts[static_cast<size_t>(i)] = std::move(text);
    }
}

void CDizudePasswordSetup::WipeTexts() {
    for (std::string& text : m_texts)
        Wipe(text);
}

// Sends one level's rights if a box was changed. Failure is not returned but noted by file name in
// notSent, so one level's failure does not hold up the other.
void CDizudePasswordSetup::SendRights(int level, std::vector<std::string>& notSent) {
    const size_t l = static_cast<size_t>(level);
    // A box that still shows its byte keeps it as the recorder wrote it.
    DVR_RIGHTS boxes = m_rights[l];
    for (size_t i = 0; i < kDvrRightsSize; ++i) {
        const DVR_RIGHT_ROW& row = kDvrRightRows[i];
        TakeCheck(level == 0 ? row.level1Box : row.level2Box, boxes[i], m_rights[l][i] != 0);
    }
    // Nothing was changed on the page, so there is no file to write or upload, and a level that
    // was never read is not reported as unsent.
    if (boxes == m_rights[l])
        return;
    // The recorder's own file never arrived: its rights are unknown here, so none are sent over them.
    if (!m_bRightsRead[l]) {
        notSent.push_back(kRightsFiles[level]);
        return;
    }
    const char* file = kRightsFiles[level];
    // The reference moves on only once the recorder has the file, so a failed upload is retried.
    if (WriteRecordFile(SiteFile(file), boxes.data(), boxes.size()) && UploadFile(file))
        m_rights[l] = boxes;
    else
        notSent.push_back(file);
}

// Rights and passwords go out independently. The rights are sent first, so a password entry that
// is refused afterwards does not take them back.
void CDizudePasswordSetup::OnSend() {
    TakeTexts();
    std::vector<std::string> notSent;
    SendRights(0, notSent);
    SendRights(1, notSent);

    CVProfile profile = SiteProfile(Site());
    std::array<DVR_TYPED, kDvrLevels> typed;
    // The nine texts lie in three runs of three: old, new, confirm. Level index 1 therefore takes
    // texts 1, 4 and 7.
    for (size_t level = 0; level < kDvrLevels; ++level)
        typed[level] = {m_texts[level], m_texts[level + 3], m_texts[level + 6]};
    const DVR_PASSWORD_PLAN plan = PlanDvrPasswordChanges(profile, typed);
    // The plan checks all levels before anything is written. The typed copies are wiped right
    // after it, ahead of the early return below, so that both ways out leave none behind.
    for (DVR_TYPED& t : typed) {
        Wipe(t.oldText);
        Wipe(t.newText);
        Wipe(t.confirm);
    }
    // A negative failedLevel means that no level was refused.
    if (plan.failedLevel >= 0) {
        // Nothing of any level was written; the fields keep their texts for the correction.
        ReportNotSent(notSent);
        ShowMessage(plan.messageId, MB_OK);
        return;
    }
    // With no password to change, neither the profile nor the image file is touched.
    if (!plan.writes.empty()) {
        tagDPASSWORD_IMAGE image{};
        // The order matters: the image is built from the profile, so the plan has to be applied to
        // the profile first. The first step that fails stops the rest, and the image file is then
        // listed as not sent.
        const bool sent = ApplyDvrPasswordPlan(profile, plan) && BuildDvrPasswordImage(profile, image) &&
                          WriteRecordFile(SiteFile(kImageFile), &image, sizeof image, true) &&
                          UploadFile(kImageFile);
        std::memset(&image, 0, sizeof image);
        if (!sent)
            notSent.push_back(kImageFile);
    }
    // The stored texts are wiped before they are shown, which empties the fields on the page too.
    // This also happens when the upload failed, so the passwords must be typed again for another
    // try.
    WipeTexts();
    ShowTexts();
    ReportNotSent(notSent);
}
