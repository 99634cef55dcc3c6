// CUploadTarget, where the blocks of one upload land: a file of its own beside the destination,
// put in the destination's place only when the client ends the file. An upload cut off midway (the
// client gone, a new upload asked before the end, the server stopped) so leaves the file that was
// there before whole, and leaves no half file behind under any name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

class CUploadTarget {
public:
    CUploadTarget() = default;
    ~CUploadTarget(); // an upload still open here was not ended: it is discarded
    CUploadTarget(const CUploadTarget&) = delete;
    CUploadTarget& operator=(const CUploadTarget&) = delete;

    // Starts the file for destination, discarding any upload still open. false when the file
    // cannot be made there (no such folder, no right to write, the destination is not a file).
    bool Create(const std::filesystem::path& destination);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends every byte; false when nothing is open or a write fails.
    bool Write(const void* data, size_t size);
    // Bytes received so far; -1 when nothing is open.
    int64_t GetLength() const;
    // Puts the received bytes on disk and in the destination's place. false when that fails: the
    // destination is then left as it was and the received bytes are gone.
    bool Commit();
    // Drops the received bytes; the destination is left as it was.
    void Discard();

    // The name the bytes go to until Commit; empty when nothing is open.
    const std::filesystem::path& PendingPath() const { return m_pending; }

private:
    int m_fd = -1;
    std::filesystem::path m_destination;
    std::filesystem::path m_pending;
};
