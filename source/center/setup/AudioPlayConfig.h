// CAudioPlayConfig: the station's own audio-output setting, "Data\AudioPlayCfg.Dat" under the
// program folder: one 44-byte record read and written whole. It shares only its file name with the
// site's 4-byte AudioPlayCfg.Dat that the Audio page sends; the two never meet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct AUDIO_PLAY_CONFIG {
    uint32_t dwAudioOn; // 1: audio output on, 0: muted
    uint32_t dwSecond;  // 10 by default; nothing reads it
    uint8_t abReserved[36];
};
static_assert(sizeof(AUDIO_PLAY_CONFIG) == 44);
static_assert(offsetof(AUDIO_PLAY_CONFIG, dwSecond) == 4);
static_assert(offsetof(AUDIO_PLAY_CONFIG, abReserved) == 8);

class CAudioPlayConfig {
public:
    static constexpr uint32_t kDefaultAudioOn = 1;
    static constexpr uint32_t kDefaultSecond = 10;

    CAudioPlayConfig();
    virtual ~CAudioPlayConfig();

    // The file under the program folder.
    static std::string Path();
    // Reads the 44 bytes: 1 when the file held a whole record, else 0 with the record as it was
    // (a short file is not taken for a record, so no half-read setting is used).
    int Load();
    // Copies the source's 44 bytes first when one is given, then replaces the file with the
    // record; 1 on success, 0 when the file cannot be written (the old file is kept).
    int Save(const AUDIO_PLAY_CONFIG* source = nullptr);
    // The start-up step: Load, and when that fails the defaults (on, 10) saved.
    int LoadOrDefaults();

    AUDIO_PLAY_CONFIG* GetConfig() { return &m_Config; }
    uint32_t IsAudioOn() const { return m_Config.dwAudioOn; }
    void SetAudioOn(uint32_t on) { m_Config.dwAudioOn = on; }

private:
    AUDIO_PLAY_CONFIG m_Config;
};
