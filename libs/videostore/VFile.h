// A thin wrapper over the low-level file calls that remembers the path, flags and mode of the
// open file. Paths are given in their Windows form (or as local absolute paths); flags and mode
// are those of open(2).
#pragma once

#include <cstdint>

class CVFile {
public:
    CVFile() = default;
    CVFile(const CVFile&) = delete;
    CVFile& operator=(const CVFile&) = delete;
    virtual ~CVFile();

    // Closes an open file first. The descriptor, or -1.
    int Open(const char* path, int flags, int mode);
    // Each of the following answers -1 when no file is open.
    long Read(void* buffer, unsigned count);
    long Write(const void* bytes, unsigned count);
    long Seek(long offset, int origin);
    long Tell();
    // 0 when the file's data reached the disk.
    int Flush();
    int Close();
    long GetLength();

    int GetOpenFlag() const { return m_nFd < 0 ? -1 : m_nFlags; }
    int GetOpenMode() const { return m_nFd < 0 ? -1 : m_nMode; }
    // The path given to Open; null when no file is open.
    const char* GetFilePath() const { return m_nFd < 0 ? nullptr : m_szPath; }

private:
    static constexpr int kPathLen = 256;

    int m_nFd = -1;
    char m_szPath[kPathLen] = {};
    int m_nFlags = 0;
    int m_nMode = 0;
};
