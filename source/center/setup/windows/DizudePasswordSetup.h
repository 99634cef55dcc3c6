// CDizudePasswordSetup: the DVR password page. It edits the recorder's own keypad security: which
// functions keypad Levels 1 and 2 may use (PSUser1.Dat, PSUser2.Dat) and the passwords of the
// three levels, kept as stored forms in the site folder's DPassword.ini and sent to the recorder
// as the image DPassword.dat. Every level's password is checked before any is written, and the
// typed texts are wiped once Send has used them. The sheet builds the page but shows no tab for it.
#pragma once

#include "source/center/setup/DvrPassword.h"
#include "source/center/setup/windows/SetupPage.h"

#include <array>
#include <string>

class CDizudePasswordSetup : public CSetupPage {
public:
    enum { IDD = 224 };
    // The keypad keys in the layout table's order: "Del" alone on the top row, then 1 2 3 / 4 5 6
    // / 7 8 9 / , 0 <-.
    static constexpr int kKeys = 13;
    static constexpr int kKeyIds[kKeys] = {1340, 1327, 1328, 1329, 1330, 1331, 1332,
                                           1333, 1334, 1335, 1342, 1343, 1341};
    static constexpr int kFields = 9;

    explicit CDizudePasswordSetup(const SiteHandle& site);
    ~CDizudePasswordSetup() override;

    // What the page holds: the rights records (as shown at the last Send or as read), whether each
    // file was read, and the nine texts in field order (old 1-3, new 1-3, confirm 1-3).
    const DVR_RIGHTS& GetRights(int level) const { return m_rights[static_cast<size_t>(level)]; }
    bool IsRightsRead(int level) const { return m_bRightsRead[static_cast<size_t>(level)]; }
    const std::array<std::string, kFields>& GetTexts() const { return m_texts; }
    int GetCurrentField() const { return m_nCurrentField; }

protected:
    BOOL OnInitDialog() override;
    void OnSend() override;
    void OnPaint() override;

private:
    void SetControlTexts();
    void PlaceKeypad();
    void EnableByUser(const std::string& user, int32_t siteModel);
    void ShowRights(int level);
    void OnKey(int id);
    void OnFieldFocus(int id);
    void OnFieldBlur(int id);
    void ShowTexts();
    void TakeTexts();
    void WipeTexts();
    // Sends a column's boxes when they differ from what the recorder last acknowledged; adds the
    // file to notSent when they could not reach it.
    void SendRights(int level, std::vector<std::string>& notSent);

    std::array<CSkinButton, kKeys> m_btnKeys;
    std::array<DVR_RIGHTS, 2> m_rights{};
    std::array<bool, 2> m_bRightsRead{};
    std::array<std::string, kFields> m_texts;
    int m_nCurrentField = 0; // the field that last had the focus; 0 for none
};
