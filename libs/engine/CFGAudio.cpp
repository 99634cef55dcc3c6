/*
 * Loads, edits and saves one fixed-size settings record held in memory. The file's length tells
 * its form: ReadCFGAudio copies a file of the current size straight in, and otherwise goes through
 * ConvertCurrentStVersion and writes the result back. The setters change only the held record, so
 * WriteCFGAudio must follow for a change to reach the file.
 */
#include "libs/engine/CFGAudio.h"

#include "platform/base/FileWrite.h"
#include "platform/storerecords/LocalTime.h"

#include <cstring>
#include <fstream>
#include <string_view>

namespace {

// Reads at most limit bytes of the file; -1 when it cannot be opened.
long ReadStart(const char* path, void* bytes, size_t limit) {
    if (!path)
        return -1;
    const auto file = vstore::ToFilePath(path);
    if (file.empty())
        return -1;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return -1;
    in.read(static_cast<char*>(bytes), static_cast<std::streamsize>(limit));
    return static_cast<long>(in.gcount());
}

} // namespace

CCFGAudio::CCFGAudio() {
    // The record goes to disk as raw bytes, so the reserved bytes need defined values too.
    std::memset(&m_Config, 0, sizeof(m_Config));
}

CCFGAudio::~CCFGAudio() = default;

int CCFGAudio::ReadCFGAudio(const char* path) {
    // One byte more than the record, so that a longer file is not taken for one.
    uint8_t bytes[sizeof(stAUDIO_SAVE_CONFIG) + 1];
    const long size = ReadStart(path, bytes, sizeof(bytes));
    if (size < 0)
        return 0;
    if (size == static_cast<long>(sizeof(stAUDIO_SAVE_CONFIG))) {
        std::memcpy(&m_Config, bytes, sizeof(m_Config));
        return 1;
    }
    if (!ConvertCurrentStVersion(path))
        return 0;
    WriteCFGAudio(path, &m_Config);
    return 1;
}

int CCFGAudio::ConvertCurrentStVersion(const char* path) {
    m_Config.wVersion = kVersion;
    stAUDIO_SAVE_CONFIG_OLD old;
    uint8_t bytes[sizeof(old) + 1];
    const long size = ReadStart(path, bytes, sizeof(bytes));
    if (size < 0)
        return 0;
    if (size == static_cast<long>(sizeof(old))) {
        std::memcpy(&old, bytes, sizeof(old));
        m_Config.wSize = sizeof(stAUDIO_SAVE_CONFIG);
        m_Config.nAudioSave = old.nAudioSave;
        // Camera number 3 adds mask value 8; a number outside 0 to 15 adds no bit.
        if (old.nCamera >= 0 && old.nCamera <= 15)
            m_Config.wCameraMask |= static_cast<uint16_t>(1u << old.nCamera);
        m_Config.byMode = old.byMode;
    }
    return 1;
}

int CCFGAudio::WriteCFGAudio(const char* path, const stAUDIO_SAVE_CONFIG* record) {
    // A null record saves the held one as it stands.
    if (record)
        m_Config = *record;
    m_Config.wVersion = kVersion;
    if (!path)
        return 0;
    const auto file = vstore::ToFilePath(path);
    if (file.empty())
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(&m_Config), sizeof(m_Config));
    return plat::ReplaceFileContents(file, bytes, 0644) ? 1 : 0;
}

int CCFGAudio::IsSaveCamera(int n) const {
    // The mask is widened to 32 bits, so bits 16 to 31 read 0; n = 32 wraps to bit 0 and n = -1 to
    // bit 31.
    const unsigned bit = static_cast<unsigned>(n) % 32;
    return (static_cast<uint32_t>(m_Config.wCameraMask) >> bit) & 1u;
}

void CCFGAudio::SetSaveCamera(int n, int on) {
    // In one-camera mode the last choice wins: setting 2 and then 5 leaves only bit 5, mask 32.
    if (n == -1 || m_Config.byMode == kModeOneCamera)
        m_Config.wCameraMask = 0;
    if (n < 0 || n > 15)
        return; // no bit of the 16-bit mask to touch
    if (on)
        m_Config.wCameraMask |= static_cast<uint16_t>(1u << n);
    else
        m_Config.wCameraMask &= static_cast<uint16_t>(~(1u << n));
}
