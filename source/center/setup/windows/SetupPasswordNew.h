// The users and rights page of the remote setup sheet: lists the connected site's users, shows
// one user's password, rights, cameras, validity and PTZ priority, adds, changes and deletes
// users, and writes and uploads the site's user, validity and PTZ files at once. It refuses every
// change when the site's user list (or its validity list) could not be read, so that a store
// holding only "LOGOUT" never replaces the site's users, and checks again on OK and Delete that
// the logged-in user may do what is asked.
#pragma once

#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertyPage.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/session/SiteUse.h"
#include "source/center/users/UserExpiryList.h"
#include "source/center/users/UserPtzPriorities.h"
#include "source/center/users/UserRights.h"
#include "source/center/users/UserStore.h"

#include <array>
#include <memory>
#include <string>

// What the page needs of the station, the login and the site; the setup sheet fills it.
struct USERS_PAGE_CONTEXT {
    int oemType = 0;
    int liteType = 0;
    uint16_t loginPsa1 = 0xFFFF; // the logged-in user's psa1
    std::string loginUser;       // the logged-in user's name
    bool emergency = false;      // the site was connected for an emergency alarm
    bool hideDivision = false;   // the site reported the overlay flag or model 1004
    std::string productTitle;    // the caption of some messages
    std::array<bool, 16> cameraInUse{};
    std::array<std::string, 16> cameraNames{};
};

class CSetupPasswordNew : public CPropertyPage {
public:
    static constexpr UINT IDD = 4024;
    static constexpr int IDC_CURRENT_USER = 5329;
    static constexpr int IDC_USER_NAME = 5567;
    static constexpr int IDC_PASSWORD = 2084;
    static constexpr int IDC_CONFIRM = 5598;
    static constexpr int IDC_USER_LIST = 6534;
    static constexpr int IDC_ADD_USER = 6535;
    static constexpr int IDC_DELETE = 6536;
    static constexpr int IDC_CANCEL_EDIT = 6506;
    static constexpr int IDC_APPLY = 5119;
    static constexpr int IDC_SEND = 1003;
    static constexpr int IDC_CLOSE = 3000;
    static constexpr int IDC_HELP = 1005;
    static constexpr int IDC_ALL_RIGHTS = 6533;
    static constexpr int IDC_ALL_CAMERAS = 6441;
    static constexpr int IDC_EXPIRY_GROUP = 2110;
    static constexpr int IDC_NEVER = 1093;
    static constexpr int IDC_EXPIRES = 2092;
    static constexpr int IDC_FIRST_DAY = 2094;
    static constexpr int IDC_LAST_DAY = 2093;
    static constexpr int IDC_START_TIME = 3173;
    static constexpr int IDC_END_TIME = 1840;
    static constexpr int IDC_PTZ_SLIDER = 2027;
    static constexpr int IDC_PTZ_VALUE = 2090;
    static constexpr int IDC_FIRST_CAMERA = 2008;
    static constexpr int IDC_PASSWORD_SETUP = 6537;
    static constexpr int kMaxTextLength = 18;
    static constexpr int32_t kSetupFileKind = 4096;

    // Works on site, which its sheet hands it.
    CSetupPasswordNew(const SiteHandle& site, USERS_PAGE_CONTEXT context,
                      std::unique_ptr<IUserPtzPriorities> ptz = MakeFilePtzPriorities());
    ~CSetupPasswordNew() override;

    // True when the site's lists could not be read and the page changes nothing.
    bool IsRefusingEdits() const { return m_bRefuseEdits; }
    int GetEditMode() const { return m_nEditMode; }
    const CUserStore& GetStore() const { return m_store; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void SetControlTexts();
    void ArrangeControls();
    // The variant's user icon, which every row of the list shows.
    void LoadUserIcon();
    void RefreshUserList();
    void ShowCurrentUser();
    void EnableRightControls(BOOL enable);
    void EnableExpiryControls(BOOL enable);
    void CollectUser();
    int CountOtherMasterUsers(const std::string& name) const;
    bool IsSoleMasterUser() const;
    // The stored name of a list row: the row's text as stored, else lower-cased; empty when none.
    std::string StoredNameOf(const std::string& text) const;
    void ShowStoredUser(const std::string& storedName);

    // Apply (5119): adds the edited user or stores its changes. The page's own OnApply is the
    // sheet's, which this button does not go through.
    void OnApplyUser();
    void OnDeleteUser();
    bool OnSend();
    void OnClose() override;
    void OnAddUser();
    void OnCancelEdit();
    void OnEnableAllRights();
    void OnEnableAllCameras();
    void OnNeverExpires();
    void OnExpiryDate();
    void OnClickUserList(NMHDR* header, LRESULT* result);

    bool HasExpiryData() const;
    bool IsLoginMaster() const;
    bool IsShownMaster() const { return m_shown.m_bMaster != 0; }
    // Says why nothing may change and answers true, when that is so.
    bool RefuseWhenEmergencyOrUnread();
    int Message(UINT textId, UINT captionId = 0, UINT type = MB_OK);
    // The validity values of the controls; false (after its message) when a check refuses them.
    bool TakeValidity(bool newUser, CSiteDateTime& first, CSiteDateTime& last, CSiteDateTime& start,
                      CSiteDateTime& end, bool& never);
    CSiteDateTime PickerValue(int id) const;
    void SetPicker(int id, const CSiteDateTime& value);
    std::string UserFileName() const;

    const SiteHandle& Site() const { return m_site.Site(); }

    CSiteUse m_site;
    USERS_PAGE_CONTEXT m_ctx;
    std::unique_ptr<IUserPtzPriorities> m_ptz;
    CUserRights m_shown;
    std::string m_strShownStored; // the shown user's name as the store holds it
    CUserStore m_store;
    std::unique_ptr<CUserExpiryList> m_pExpiry;
    CListCtrl m_list;
    CImageList m_icons;
    // OK, Close and Help, faced from the sheet's skin picture where the layout table says.
    CSkinButton m_btnApply;
    CSkinButton m_btnClose;
    CSkinButton m_btnHelp;
    std::string m_strName;
    std::string m_strPassword;
    std::string m_strConfirm;
    int m_nEditMode = 0;
    bool m_bRefuseEdits = false;
    int m_nShownPriority = IUserPtzPriorities::kDefaultPriority;
};
