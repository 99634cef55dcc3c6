// Unpacks a ZIP archive into a folder: one entry or every entry, with its folders and its date,
// or with the ignore-path flag every file straight into the folder under its own name. An archive
// any of whose entries would land outside the folder (an absolute name, a drive, a ".." part), or
// that holds more entries or more bytes than the bounds below, is refused as a whole and nothing
// of it is written. Each file is written under a temporary name into a staging folder inside the
// target (".unpack-" and six characters) and renamed into place once the whole archive has been
// read; when one of those renames fails, the files already placed are taken back and the files
// they replaced return, so an archive that fails part way leaves nothing and changes nothing, and
// the same holds, from the next start on, for an unpack killed while it put its files in place.
// While it runs, an unpack keeps a locked record of its staging folder in the station root's
// "unpacking" folder; RemoveUnpackLeftovers, at the client's start, removes what a killed one
// left. Paths are paths as the client builds them (drive paths through the drive map, '\' or '/').
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most an archive may unpack to, counting what its entries declare: 2 GiB, the largest file
// a text-data database can be, and its packages hold one database each.
inline constexpr uint64_t kMaxUnzipBytes = uint64_t{2} << 30;
// The folder of the station root that holds the records of the unpacks that run.
inline constexpr const char* kUnpackRecordFolder = "unpacking";

// The most entries an archive may hold; a package holds one file, and no real archive comes near.
inline constexpr size_t kMaxUnzipEntries = 1024;

// One entry of the archive as GetFileInfo reports it.
struct UZ_FILEINFO {
    char szFileName[260 + 1]; // every '/' turned into '\'
    char szComment[255 + 1];
    uint32_t dwVersion;
    uint32_t dwVersionNeeded;
    uint32_t dwFlags;
    uint32_t dwCompressionMethod;
    uint32_t dwDosDate; // date in the high word, time in the low word
    uint32_t dwCRC;
    uint64_t dwCompressedSize;
    uint64_t dwUncompressedSize;
    uint32_t dwInternalAttrib;
    uint32_t dwExternalAttrib;
    bool bFolder; // bit 4 of the external attributes, or a name ending in a separator
};

class CUnzipper {
public:
    // Opens the archive at path; null opens nothing.
    explicit CUnzipper(const char* archive = nullptr);
    ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    // Closes any open archive and opens this one; the default output folder becomes the archive's
    // path without its extension. False for an empty path or an archive that cannot be read.
    bool OpenZip(const char* archive);
    bool IsOpen() const { return m_zip != nullptr; }
    // Closes the current entry and the archive and clears the default output folder.
    bool Close();
    // Keeps the folder as the default output folder and creates it; false when the path exists
    // and is not a folder, or cannot be made.
    bool SetOutputFolder(const char* folder);
    const std::string& GetOutputFolder() const { return m_outputFolder; }

    int GetFileCount() const;
    // The first (next) entry, or with an extension ("txt", ".txt") the first (next) whose name
    // ends in it, ignoring case. False when there is none.
    bool GotoFirstFile(const char* extension = nullptr);
    bool GotoNextFile(const char* extension = nullptr);
    // The entry at index 0 .. count - 1.
    bool GotoFile(int index);
    // The entry of that name, ignoring case ('\' and '/' alike); with ignorePath also the first
    // entry whose file name alone matches the name's file name.
    bool GotoFile(const char* name, bool ignorePath);
    bool GetFileInfo(UZ_FILEINFO& info) const;

    // Extracts the current entry into folder (null: the default output folder), creating the
    // folders it needs; with ignorePath into the folder itself under the entry's file name. A
    // refused name, or an entry larger than kMaxUnzipBytes, writes nothing.
    bool UnzipFile(const char* folder = nullptr, bool ignorePath = false);
    // Extracts every entry into folder (created when missing). False, with nothing written, when
    // the archive is not open, the folder cannot be made, the archive is empty, an entry's name is
    // refused, the archive passes kMaxUnzipEntries or kMaxUnzipBytes, or an entry cannot be read
    // or written.
    bool UnzipTo(const char* folder, bool ignorePath = false);
    // UnzipTo the default output folder.
    bool Unzip(bool ignorePath = false);

private:
    void* m_zip = nullptr; // unzFile
    std::string m_outputFolder;
};

// Opens the archive, extracts everything into folder and closes it.
bool UnzipArchive(const char* archive, const char* folder, bool ignorePath);

// Removes the staging folders of unpacks that were killed before they ended (their records are
// no longer locked), with the temporary files in them, and their records. An unpack killed while
// it put its files in place is first taken back: every file it replaced returns and every file it
// added goes, so the folder holds what it held before the unpack.
void RemoveUnpackLeftovers();

// Called by a commit for each file it puts in place, after the file that stood there was set
// aside and before the new one takes its place (its number among the archive's files). Answers
// the hook it replaces; null calls nothing.
using UnpackCommitHook = void (*)(size_t file);
UnpackCommitHook SetUnpackCommitHookForTests(UnpackCommitHook hook);
// Called after each flush to the disk an unpack makes (of a staged file, the commit's list of
// destinations, a folder's entries), with the path flushed. Answers the hook it replaces.
using UnpackFlushHook = void (*)(const char* path);
UnpackFlushHook SetUnpackFlushHookForTests(UnpackFlushHook hook);
