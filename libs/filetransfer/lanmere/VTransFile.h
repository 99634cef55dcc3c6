// CVTransFile, the file of an upload: the local source a client reads block by block, or the
// destination a server appends to, with the block buffer of the upload (the send packet, made
// with new BYTE[] and owned by the object). The file calls are the few of the class library's
// file class that the transfer code uses.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <filesystem>

class CVTransFile {
public:
    // Open flags, as the class library numbers them.
    static constexpr UINT modeRead = 0x0000;
    static constexpr UINT modeWrite = 0x0001;
    static constexpr UINT modeReadWrite = 0x0002;
    static constexpr UINT shareDenyNone = 0x0040; // every open here shares; kept for callers
    static constexpr UINT modeCreate = 0x1000;    // create, or truncate an existing file

    CVTransFile() = default;
    virtual ~CVTransFile();
    CVTransFile(const CVTransFile&) = delete;
    CVTransFile& operator=(const CVTransFile&) = delete;

    // Opens a local file; an open file is closed first. false when it cannot be opened (a folder
    // is refused too). A new file gets the usual permissions (0666 less the umask).
    bool Open(const std::filesystem::path& path, UINT flags);
    // Frees the send packet and closes the file when it is open.
    virtual void Close();
    int IsOpenFile() const { return m_fd >= 0 ? 1 : 0; }

    // Takes over packet (made with new BYTE[]) after freeing the current one.
    void SetSendPacket(BYTE* packet);
    BYTE* GetSendPacket() const { return m_sendPacket; }
    // Reads up to count bytes at the current position: the count read, or -1 when the file is
    // not open or cannot be read.
    int GetSendBuffer(BYTE* buffer, int count);

    // Writes every byte at the current position: false when the file is not open or a write fails.
    bool Write(const void* data, size_t size);
    // Length of the open file and the current position; -1 when not open.
    int64_t GetLength() const;
    int64_t GetPosition() const;
    // Moves to the end; the new position, or -1.
    int64_t SeekToEnd();

private:
    int m_fd = -1;
    BYTE* m_sendPacket = nullptr;
};
