// A site's secure-channel settings: one 32-bit word per camera, 16 in all, kept in the site file
// SecureChInfo.dat (exactly 64 bytes, little-endian, no header). The main window keeps one per
// site slot; after a connection the site's file is fetched into the site folder and loaded here.
#pragma once

#include "platform/base/CriticalSection.h"

#include <array>
#include <cstdint>
#include <string_view>

class CSecureChInfo {
public:
    static constexpr int kWordCount = 16;
    static constexpr size_t kFileSize = kWordCount * sizeof(int32_t);
    static constexpr const char* kFileName = "SecureChInfo.dat";
    // Results of Save.
    static constexpr int kSaved = 1001;
    static constexpr int kNotSaved = 1002; // the file could be neither opened nor created

    // Words zero, then the file of the station root when there is one.
    CSecureChInfo();
    virtual ~CSecureChInfo();
    CSecureChInfo(const CSecureChInfo&) = delete;
    CSecureChInfo& operator=(const CSecureChInfo&) = delete;

    // Reads the first 64 bytes of the file into the words; false, words unchanged, when the file
    // cannot be opened or is shorter.
    bool Load(std::string_view path);
    // Whether the file holds 64 bytes; the words are zero afterwards whenever the file opened.
    bool ProbeFile(std::string_view path);
    // Words zero; with save, written to path (true when saved); without, the disk is not touched.
    bool Reset(std::string_view path, bool save);
    // Word index := *value (and saved with save); false for an index outside 0..15 or no value.
    bool SetWord(int index, const int32_t* value, std::string_view path, bool save);
    int32_t GetWord(int index) const;
    // Replaces the file whole (a new file beside it renamed over it): the 64 bytes, then the tail
    // an existing longer file had; kSaved or kNotSaved, the old file untouched on failure.
    int Save(std::string_view path);

private:
    // Reads 64 bytes of the file into bytes: -1 not opened, 0 shorter, 1 read.
    static int ReadFile(std::string_view path, std::array<int32_t, kWordCount>& words);

    std::array<int32_t, kWordCount> m_words{};
    plat::CriticalSection m_lock; // guards the words during Load and SetWord
};
