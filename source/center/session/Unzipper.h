// Unpacks a ZIP archive into a folder: every entry with its folders and its date. An archive any
// of whose entries would land outside the folder (an absolute name, a drive, a ".." part) is
// refused as a whole and nothing of it is written. Each file is written to a temporary name and
// renamed into place once it is complete.
#pragma once

#include <string>

class CUnzipper {
public:
    // Opens the archive at path (a path as the client builds it); null opens nothing.
    explicit CUnzipper(const char* archive = nullptr);
    ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    bool OpenZip(const char* archive);
    bool IsOpen() const { return m_zip != nullptr; }
    // Extracts every entry into folder, creating it when missing. flag is reserved (0). false when
    // the archive is not open, the folder cannot be made, an entry's name is refused or an entry
    // cannot be read or written.
    bool UnzipTo(const char* folder, int flag = 0);
    void Close();

private:
    void* m_zip = nullptr; // unzFile
};
