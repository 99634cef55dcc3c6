/*
 * Turns the state its caller passes in into decisions about an alarm, and plays the alarm's sound.
 * It opens no connection and starts no timer itself: ChooseWay and ArmDisplayEnd only return what
 * the caller is to do. The sound from SoundFor is meant for PlaySound, which loops it until
 * StopSound.
 */
#include "source/center/shell/EmergencyAlarm.h"

#include "platform/audio/SoundPlayer.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/UnknownSoundFile.h"

#include <cstring>
#include <fstream>

namespace {

// What the settings store says of a section the file lacks.
constexpr const char* kNoSection = "Unable to locate specified key.";

} // namespace

CEmergencyAlarm::CEmergencyAlarm() = default;
// Defined here because the unique_ptr needs the complete SoundPlayer type to delete it.
CEmergencyAlarm::~CEmergencyAlarm() = default;

CEmergencyAlarm::Way CEmergencyAlarm::ChooseWay(bool sessionConnected, int siteTop, int openSlot,
                                                int contexts) const {
    if (!sessionConnected && siteTop == 0)
        return m_bEmergencyConnecting ? Way::Busy : Way::ConnectFirst;
    if (openSlot >= 0)
        return Way::ShowOpen;
    // With 4 contexts, a highest slot of 2 leaves room for one more, while 3 means refusal.
    if (siteTop < contexts - 1)
        return Way::ConnectNew;
    return Way::Refuse;
}

CEmergencyAlarm::Sound CEmergencyAlarm::SoundFor(const std::string& autoLinkPath,
                                                 const std::string& siteId) const {
    CIniStore links(autoLinkPath);
    links.ReadFile();
    Sound sound{links.GetValue(siteId, "sndfile"), links.GetValueInt(siteId, "duration")};
    // Must follow the lookups, since they set the error. A section that exists keeps its own
    // values, even an empty file name.
    if (links.m_strLastError == kNoSection)
        sound = m_unknownSound;
    return sound;
}

bool CEmergencyAlarm::LoadUnknownSound(const std::string& path) {
    // Starts from the sound already held, so a short file replaces only the values it contains.
    unknownsound::Setting setting{m_unknownSound.file, m_unknownSound.seconds};
    if (!unknownsound::Read(LocalFilePath(path), setting))
        return false;
    m_unknownSound = {setting.path, setting.seconds};
    return true;
}

void CEmergencyAlarm::PlaySound(const std::string& file) {
    if (file.empty())
        return;
    if (!m_pAlarmSound)
        m_pAlarmSound = std::make_unique<plat::audio::SoundPlayer>();
    m_pAlarmSound->PlayFile(LocalFilePath(file), true);
}

void CEmergencyAlarm::StopSound() {
    if (m_pAlarmSound)
        m_pAlarmSound->Stop();
}

bool CEmergencyAlarm::LeavesMosaicFirst(bool mosaicOn, bool haveMask, uint16_t mosaicMask, int camera) const {
    // The camera check comes before the shift and keeps it within 0 to 15. Camera 3 tests bit 8:
    // mask 7 lacks it, so the mosaic is left.
    return m_bEmergencyConnected && mosaicOn && haveMask && IsValidCamera(camera) &&
           !(mosaicMask & (1u << camera));
}

uint32_t CEmergencyAlarm::ArmDisplayEnd(int32_t displaySecs, bool emergencySlot) {
    if (displaySecs <= 0 || !emergencySlot)
        return 0;
    m_bAlarmConnected = 1;
    return EmergencyTimerMs(displaySecs);
}
