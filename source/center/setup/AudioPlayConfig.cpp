/*
 * Keeps the audio setting in memory as one fixed-size record and exchanges it with its file,
 * falling back to saved defaults when no whole record can be read.
 */
#include "source/center/setup/AudioPlayConfig.h"

#include "source/center/common/AppUtil.h"
#include "source/center/setup/RecordFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

CAudioPlayConfig::CAudioPlayConfig() {
    std::memset(&m_Config, 0, sizeof m_Config);
}

CAudioPlayConfig::~CAudioPlayConfig() = default;

std::string CAudioPlayConfig::Path() {
    return GetAppDirectory() + "\\Data\\AudioPlayCfg.Dat";
}

int CAudioPlayConfig::Load() {
    std::ifstream in(LocalFilePath(Path()), std::ios::binary);
    if (!in)
        return 0;
    // Reading into a local first leaves m_Config untouched when the file is short: 43 bytes fail
    // the count check, while a longer file passes on its first 44.
    AUDIO_PLAY_CONFIG read;
    in.read(reinterpret_cast<char*>(&read), sizeof read);
    if (in.gcount() != static_cast<std::streamsize>(sizeof read))
        return 0;
    m_Config = read;
    return 1;
}

int CAudioPlayConfig::Save(const AUDIO_PLAY_CONFIG* source) {
    if (source)
        std::memcpy(&m_Config, source, sizeof m_Config);
    const std::filesystem::path local = LocalFilePath(Path());
    std::error_code ec;
    // The error code overload does not throw; a folder that could not be made shows up as the
    // write's result.
    std::filesystem::create_directories(local.parent_path(), ec);
    return WriteRecordFile(Path(), &m_Config, sizeof m_Config);
}

int CAudioPlayConfig::LoadOrDefaults() {
    if (Load())
        return 1;
    // Starting from the current record keeps its reserved bytes. Save copies the defaults into
    // m_Config before writing, so they apply even when it returns 0.
    AUDIO_PLAY_CONFIG defaults = m_Config;
    defaults.dwAudioOn = kDefaultAudioOn;
    defaults.dwSecond = kDefaultSecond;
    return Save(&defaults);
}
