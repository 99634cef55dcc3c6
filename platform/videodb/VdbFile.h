// Byte sources the engine's parsers read through (a file, or memory for the fuzz tests), and the
// POSIX file the engine reads and writes its stores with. Paths are given in their Windows form
// ("C:\vdb\site\Box.lst", through the drive map) or as local absolute paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct iovec;

namespace vdb {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Exactly length bytes at offset; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t length) const = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const void* bytes, size_t size)
        : m_bytes(static_cast<const uint8_t*>(bytes)), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, void* buffer, size_t length) const override;

private:
    const uint8_t* m_bytes;
    size_t m_size;
};

// The local file of a path in Windows form or a local absolute path.
std::filesystem::path LocalPath(const std::string& path);

class VdbFile : public ByteSource {
public:
    enum class Mode { Read, ReadWrite, Create };

    VdbFile() = default;
    VdbFile(const VdbFile&) = delete;
    VdbFile& operator=(const VdbFile&) = delete;
    ~VdbFile() override;

    // Create makes the file when missing (never truncates).
    bool Open(const std::filesystem::path& local, Mode mode);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool IsWritable() const { return m_fd >= 0 && m_writable; }

    uint64_t Size() const override;
    bool ReadAt(uint64_t offset, void* buffer, size_t length) const override;
    bool WriteAt(uint64_t offset, const void* bytes, size_t length);
    // Writes the pieces one after another from offset in as few calls as the system allows.
    bool WriteVector(uint64_t offset, const iovec* pieces, int count);
    // The file's data on the disk.
    bool SyncData();
    // Starts writing a range out without waiting, so a later SyncData finds little left to do.
    void StartWriteback(uint64_t offset, uint64_t length);
    bool Truncate(uint64_t size);
    // Grows the file to size bytes with the room reserved on the disk (never shrinks).
    bool Reserve(uint64_t size);
    // Makes length bytes from offset read as zeros, the file's size and reserved room kept (no sync).
    bool ZeroRange(uint64_t offset, uint64_t length);
    // Seconds and nanoseconds of the last change with the size: a reader reloads when it moves.
    bool ChangeStamp(int64_t& stamp) const;

private:
    int m_fd = -1;
    bool m_writable = false;
};

// The change stamp of the file a path names now, without opening it: it moves when the file
// changes, and when another file takes its place. False when there is none.
bool PathStamp(const std::filesystem::path& local, int64_t& stamp);

// Reads a whole file of at most limit bytes; false when missing, unreadable or larger.
bool ReadWholeFile(const std::filesystem::path& local, size_t limit, std::vector<uint8_t>& bytes);

} // namespace vdb
