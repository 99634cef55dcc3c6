// CFileSettings, a settings file of fixed records: a 16-byte header (magic "DZFS", version major
// and minor as 16-bit words, the length of the records' bytes, a zero word) and the records one
// after another. A file is read whole when opened and written whole, atomically (a temporary file
// renamed over it), when released after a change: a crash leaves the old file or the new one.
// Paths are a station path in Windows form ("C:\vdb\JobData.dat") or a local absolute path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CFileSettings {
public:
    static constexpr uint32_t kMagic = 0x53465A44; // "DZFS"
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kMaxDataSize = 64u << 20; // a larger file is not read

    CFileSettings() = default;
    ~CFileSettings();
    CFileSettings(const CFileSettings&) = delete;
    CFileSettings& operator=(const CFileSettings&) = delete;

    // Opens an existing file: false when it is missing, unreadable or not such a file.
    bool Initiate(const std::string& path);
    // Opens an empty file of version 1.0 at the path; nothing is written before Release.
    bool Create(const std::string& path);
    // Writes the file when it was changed, and closes it. false when the write failed (the old
    // file is then left as it was).
    bool Release();
    bool IsOpen() const { return m_open; }

    bool EmptySettings();
    bool SetVersionSettings(int major, int minor);
    void GetVersionSettings(int* major, int* minor) const;
    bool AppendSettings(const void* data, size_t length);
    // Bytes of the records.
    size_t GetLength() const { return m_data.size(); }
    // Copies length bytes from the start (all of them for length -1); false when fewer are held.
    bool ReadSettings(std::vector<uint8_t>& out, long length = -1) const;

    static std::filesystem::path LocalPath(const std::string& path);

private:
    std::filesystem::path m_path;
    std::vector<uint8_t> m_data;
    uint16_t m_major = 1;
    uint16_t m_minor = 0;
    bool m_open = false;
    bool m_dirty = false;
};
