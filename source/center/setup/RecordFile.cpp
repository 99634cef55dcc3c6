/*
 * Moves setup records between memory and disk as raw bytes, with no check of their content. Both
 * readers go through ReadUpTo into a temporary vector, and the one-part writer is the two-part
 * writer with an empty second block. A short file still returns 1 and its length is not reported,
 * so a caller who needs a full record must preset the buffer.
 */
#include "source/center/setup/RecordFile.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// Reads at most size bytes; false when the file cannot be opened.
bool ReadUpTo(const std::string& path, std::vector<char>& bytes, size_t size) {
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return false;
    bytes.resize(size);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short file puts the stream in its fail state although the bytes read are good, so gcount
    // decides the length and not the stream's state.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return true;
}

} // namespace

int ReadRecordFile(std::string path, void* buffer, size_t size) {
    std::vector<char> bytes;
    if (!buffer || !ReadUpTo(path, bytes, size))
        return 0;
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return 1;
}

int WriteRecordFile(std::string path, const void* buffer, size_t size, bool ownerOnly) {
    return WriteTwoPartRecordFile(std::move(path), buffer, size, nullptr, 0, ownerOnly);
}

int ReadTwoPartRecordFile(std::string path, void* first, size_t firstSize, void* second, size_t secondSize) {
    std::vector<char> bytes;
    if (!first || !second || !ReadUpTo(path, bytes, firstSize + secondSize))
        return 0;
    // With a 44-byte header and a 420-byte body, a 76-byte file gives head 44 and 32 bytes of
    // body; the other 388 keep their old values.
    const size_t head = std::min(bytes.size(), firstSize);
    if (head)
        std::memcpy(first, bytes.data(), head);
    if (bytes.size() > firstSize)
        std::memcpy(second, bytes.data() + firstSize, bytes.size() - firstSize);
    return 1;
}

int WriteTwoPartRecordFile(std::string path, const void* first, size_t firstSize, const void* second,
                           size_t secondSize, bool ownerOnly) {
    // A null block is accepted only with size 0, as WriteRecordFile passes its second part.
    if ((!first && firstSize) || (!second && secondSize))
        return 0;
    std::string bytes;
    bytes.reserve(firstSize + secondSize);
    bytes.append(static_cast<const char*>(first), firstSize);
    if (secondSize)
        bytes.append(static_cast<const char*>(second), secondSize);
    return plat::ReplaceFileContents(LocalFilePath(path), bytes, ownerOnly ? 0600 : 0644) ? 1 : 0;
}

void* CopyRecord(void* destination, const void* source, size_t size) {
    if (size)
        std::memmove(destination, source, size);
    return destination;
}

void* ClearRecord(void* buffer, size_t size) {
    if (size)
        std::memset(buffer, 0, size);
    return buffer;
}

void DeleteRecordFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(LocalFilePath(path), ec);
}

std::string JoinSiteFile(const std::string& folder, const std::string& name) {
    // An empty folder gets no separator, which would turn the bare name into a rooted path.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + "\\" + name;
}
