// The new-site dialog (template 150): adds a site to the address book or edits one, working on
// the site tree dialog's entry list in place. Beside the list entry it keeps the site's settings
// in its section of data\autolink.dat: whether the client connects to it at start, the auto-login
// user and password, and the alarm sound with its duration.
#pragma once

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/common/IniStore.h"
#include "source/center/connect/SiteListFile.h"

#include <cstdint>
#include <string>

class CNewSiteDlg : public CDialog {
public:
    enum { IDD = 150 };
    static constexpr int IDC_GROUP = 1239;
    static constexpr int IDC_SITE_ID = 1023;
    static constexpr int IDC_NAME = 1242;
    static constexpr int IDC_ADDRESS = 1241;
    static constexpr int IDC_ADDRESS_LABEL = 1244;
    static constexpr int IDC_AUTO_CONNECT = 1262;
    static constexpr int IDC_USER_NAME = 1243;
    static constexpr int IDC_USER_PASSWORD = 1247;
    static constexpr int IDC_EMERGENCY = 3162;
    static constexpr int IDC_SOUND_FILE = 3163;
    static constexpr int IDC_BROWSE = 3164;
    static constexpr int IDC_DURATION = 5835;
    static constexpr int IDC_DURATION_VALUE = 3168;
    static constexpr int IDC_ADD_GROUP = 1240;
    static constexpr int IDC_SITE_PASSWORD = 1014; // hidden: the entry's numeric site password
    static constexpr int IDC_SPARE = 1015;         // hidden
    static constexpr int kSiteIdChars = 7;
    static constexpr int kNameChars = 49;
    static constexpr int kAddressChars = 29;
    static constexpr int kDurationMax = 99;

    // The settings file of the sites, below the program folder.
    static constexpr const char* kAutoLinkFile = "\\data\\autolink.dat";
    // Where the site password given to a site added with an auto-login user is kept: a setting of
    // the station ("NewSitePassword" of SOFTWARE\ZER4\Settings), "8417" when it is not set. An
    // edited site keeps its own.
    static constexpr const char* kSettingsKey = "SOFTWARE\\ZER4\\Settings";
    static constexpr const char* kNewSitePasswordValue = "NewSitePassword";

    explicit CNewSiteDlg(CWnd* parent = nullptr);
    ~CNewSiteDlg() override;

    // Before DoModal: the list, its kind (CSiteListFile::kLanList or kDialList), and the group
    // to preselect (its place in the group combo box).
    void SetSiteList(CSiteItemList* entries) { m_pEntries = entries; }
    void SetListKind(int kind) {
        m_nListKind = kind == CSiteListFile::kDialList ? CSiteListFile::kDialList : CSiteListFile::kLanList;
    }
    void SetGroupOrdinal(int ordinal) { m_nGroupOrdinal = ordinal; }
    void SetEditMode(int edit) { m_nEditMode = edit ? 1 : 0; }
    void SetEditEntry(int entryIndex, int groupIndex) {
        m_nEditIndex = entryIndex;
        m_nGroupIndexBefore = groupIndex;
    }

    // After DoModal.
    int IsListChanged() const { return m_bChanged; }
    std::string GetSiteId() const { return m_strSiteId; }
    std::string GetSiteName() const { return m_strSiteName; }
    std::string GetAddress() const { return m_strAddress; }
    std::string GetPasswordText() const { return m_strPassword; }

    // The site password of a site added with an auto-login user.
    static std::string DefaultSitePassword();

    // Why OK refuses the values, in the order they are checked.
    enum class Refusal { None, SiteInUse, DuplicateId, EmptyId, EmptyAddress, EmptyName };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    void OnAddGroup();
    void OnBrowseSoundFile();
    void OnEmergencyAlarm();
    void OnDurationReleased(NMHDR* hdr, LRESULT* result);

private:
    struct OkCheck;
    static const OkCheck kOkChecks[];
    // The first check the entered values fail.
    const OkCheck* FindRefusal() const;
    bool IsEditedSiteOpen() const;
    bool IsIdTaken() const;
    // The site record of the edited entry; null in add mode.
    const CSiteInfo* EditedSite() const;
    // The text whose number becomes the entry's site password.
    std::string SitePasswordText(const CSiteInfo* edited) const;
    void PlaceEntry(const CSiteItem& entry, int groupIndex);
    void SaveSiteSettings();
    bool HasEntry(int index) const;

    CSiteItemList* m_pEntries = nullptr;
    int m_nListKind = CSiteListFile::kLanList;
    int m_nEditMode = 0;
    int m_nEditIndex = -1;
    int m_nGroupIndexBefore = -1;
    int m_nGroupOrdinal = -1;
    int m_bChanged = 0;
    std::string m_strEditSiteId; // the site ID before editing
    std::string m_strSiteId;
    std::string m_strSiteName;
    std::string m_strAddress;
    std::string m_strPassword; // the site password text
    int m_bAutoConnect = 0;
    std::string m_strUserName;
    std::string m_strUserPassword;
    std::string m_strShownUserPassword; // the user password an edited site's settings held
    std::string m_strSoundFile;
    int m_bEmergency = 0;
    int m_nDuration = 0;
    CIniStore m_settings;
    CComboBox m_comboGroup;
    CSliderCtrl m_sliderDuration;
};
