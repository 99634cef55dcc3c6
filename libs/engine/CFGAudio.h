// A site's audio-recording settings (AudioSaveCfg.Dat): whether audio is saved, for which
// cameras, and whether only one camera may carry it. One 48-byte record written whole; the older
// 40-byte form (one camera number) is converted on reading and the file rewritten.
#pragma once

#include <cstddef>
#include <cstdint>

struct stAUDIO_SAVE_CONFIG {
    uint16_t wVersion;    // 1
    uint16_t wSize;       // 48 after a conversion
    int32_t nAudioSave;   // non-zero: audio is saved
    uint16_t wCameraMask; // bit n: camera n + 1 saves audio
    uint8_t byMode;       // 1: one camera only
    uint8_t byReserved[37];
};
static_assert(sizeof(stAUDIO_SAVE_CONFIG) == 48);
static_assert(offsetof(stAUDIO_SAVE_CONFIG, wSize) == 2);
static_assert(offsetof(stAUDIO_SAVE_CONFIG, nAudioSave) == 4);
static_assert(offsetof(stAUDIO_SAVE_CONFIG, wCameraMask) == 8);
static_assert(offsetof(stAUDIO_SAVE_CONFIG, byMode) == 10);
static_assert(offsetof(stAUDIO_SAVE_CONFIG, byReserved) == 11);

// The older file form.
struct stAUDIO_SAVE_CONFIG_OLD {
    int32_t nAudioSave;
    int32_t nCamera; // 0-15
    uint8_t byUnused1[12];
    uint8_t byMode;
    uint8_t byUnused2[19];
};
static_assert(sizeof(stAUDIO_SAVE_CONFIG_OLD) == 40);
static_assert(offsetof(stAUDIO_SAVE_CONFIG_OLD, nCamera) == 4);
static_assert(offsetof(stAUDIO_SAVE_CONFIG_OLD, byMode) == 20);

class CCFGAudio {
public:
    static constexpr uint16_t kVersion = 1;
    static constexpr uint8_t kModeOneCamera = 1;

    CCFGAudio();
    virtual ~CCFGAudio();

    // Paths in their Windows form or local absolute paths. 1 read (or converted and rewritten),
    // 0 when the file cannot be opened; the held record is then unchanged.
    int ReadCFGAudio(const char* path);
    // Copies a given record into the held one, sets version 1 and writes the 48 bytes (replacing
    // the file whole). 1, or 0 when the file cannot be written.
    int WriteCFGAudio(const char* path, const stAUDIO_SAVE_CONFIG* record);

    int IsAudioSave() const { return m_Config.nAudioSave; }
    void SetAudioSave(int on) { m_Config.nAudioSave = on; }
    uint16_t GetMaskAudioSave() const { return m_Config.wCameraMask; }
    void SetMaskAudioSave(const uint16_t& mask) { m_Config.wCameraMask = mask; }
    // 1 when bit n (n modulo 32) of the mask is set.
    int IsSaveCamera(int n) const;
    // n = -1 or one-camera mode clears the mask first; then bit n is set or cleared.
    void SetSaveCamera(int n, int on);

    const stAUDIO_SAVE_CONFIG& GetConfig() const { return m_Config; }
    void SetMode(uint8_t mode) { m_Config.byMode = mode; }

private:
    // Converts the older form of the file into the held record. 1 when the file opened.
    int ConvertCurrentStVersion(const char* path);

    stAUDIO_SAVE_CONFIG m_Config;
};
