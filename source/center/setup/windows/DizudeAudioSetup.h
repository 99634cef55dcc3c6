// CDizudeAudioSetup: the Audio page. It edits whether the site records audio and with which
// cameras (AudioSaveCfg.Dat, one stAUDIO_SAVE_CONFIG) and whether the site plays audio
// (AudioPlayCfg.Dat, one int32). The site's card kind and its boards' channels decide which
// cameras may carry audio. Send writes and uploads both files every time, changed or not, but
// never a file whose fetch failed: that would put zeros over the site's own settings.
#pragma once

#include "libs/engine/CFGAudio.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/AudioRules.h"
#include "source/center/setup/windows/SetupPage.h"

#include <cstdint>
#include <string>

class CDizudeAudioSetup : public CSetupPage {
public:
    enum { IDD = 103 };
    enum : int {
        IDC_SAVE = 1341,
        IDC_PLAY = 1342,
        IDC_CAMERA_FIRST = 1749, // cameras 1..8: 1749..1756
        IDC_CAMERA_NINTH = 1759, // cameras 9..16: 1759..1766
        IDC_CARD_TEXT = 1757,
        IDC_SINGLE_LIST = 1004,
        IDC_SINGLE_GROUP = 1877,
        IDC_GROUP_CAMERA = 1413,
        IDC_GROUP_AUDIO = 1408,
    };
    // The site files the page edits.
    static constexpr const char* kSaveFile = "AudioSaveCfg.Dat";
    static constexpr const char* kPlayFile = "AudioPlayCfg.Dat";

    explicit CDizudeAudioSetup(const SiteHandle& site);
    ~CDizudeAudioSetup() override;

    // The check box of camera n (1..16); 0 outside.
    static int CameraCheckId(int camera);
    // Camera n may carry audio on this site for this user.
    bool IsCameraSelectable(int camera) const;
    // Towards the controls: checks the boxes of the set bits the card carries, unchecks none.
    // Towards the mask: sets or clears the bit of every camera the card carries from its box.
    void TransferCameraMask(uint16_t& mask, bool toControls);
    // Unchecks the boxes of cameras that cannot carry audio, then enables exactly the others.
    void UpdateCameraChecks();

    int GetCameraCount() const { return m_nCameraCount; }
    int GetCardKind() const { return m_Audio.GetConfig().byMode; }
    const AudioCardInfo& GetCard() const { return m_card; }
    int GetChannelCount() const { return m_nChannels; }
    int32_t GetPlaySwitch() const { return m_nPlay; }
    const stAUDIO_SAVE_CONFIG& GetRecord() const { return m_Audio.GetConfig(); }

protected:
    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSend() override;

private:
    void ShowCameraChecks();
    void SetControlTexts();
    void ReadCard();

    int32_t m_nPlay = 0;
    int32_t m_nSave = 0;
    int m_nCameraCount = 16;
    int m_nChannels = 0;
    std::string m_strCard;
    CCFGAudio m_Audio;
    AudioCardInfo m_card{false, 0, 0};
    uint8_t m_abHwSetup[CSiteSetupStore::kHwSetupSize] = {};
    bool m_bSaveFetched = false;
    bool m_bPlayFetched = false;
};
