#include "source/center/session/NetQueue.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <new>

namespace {

// The list of sites to reconnect may name their passwords.
constexpr mode_t kFileMode = 0600;

} // namespace

plat::Event& CNetQueue::AddEvent() {
    static plat::Event event(false);
    return event;
}

CNetQueue::~CNetQueue() {
    RemoveAll();
}

int CNetQueue::Add(const void* bytes, int32_t size) {
    if (size < 0 || (size > 0 && !bytes))
        return -1;
    {
        std::lock_guard lock(m_lock);
        const int slot = m_nWrite % kSlotCount;
        if (slot == m_nRead && m_nCount != 0)
            return -2;
        try {
            const auto* first = static_cast<const uint8_t*>(bytes);
            m_blocks[size_t(slot)].assign(first, first + size);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        m_nWrite = (slot + 1) % kSlotCount;
        ++m_nCount;
    }
    AddEvent().Set();
    return 0;
}

int CNetQueue::Get(std::vector<uint8_t>& entry) {
    std::lock_guard lock(m_lock);
    const int slot = m_nRead % kSlotCount;
    if (slot == m_nWrite && m_nCount == 0)
        return -1;
    entry.swap(m_blocks[size_t(slot)]);
    m_blocks[size_t(slot)] = {};
    m_nRead = (slot + 1) % kSlotCount;
    --m_nCount;
    return 0;
}

int32_t CNetQueue::PeekSize() const {
    std::lock_guard lock(m_lock);
    if (m_nCount == 0)
        return -1;
    return static_cast<int32_t>(m_blocks[size_t(m_nRead % kSlotCount)].size());
}

int CNetQueue::GetCount() const {
    std::lock_guard lock(m_lock);
    return m_nCount;
}

void CNetQueue::RemoveAll() {
    std::lock_guard lock(m_lock);
    for (auto& block : m_blocks)
        block = {};
    m_nCount = 0;
    m_nWrite = 0;
    m_nRead = 0;
}

int CNetQueue::SaveToFile(std::string_view path) {
    std::string bytes;
    {
        std::lock_guard lock(m_lock);
        // Every entry is written with the oldest one's size, which the header gives: the file's
        // layout has room for one size only.
        const size_t entrySize = m_nCount > 0 ? m_blocks[size_t(m_nRead)].size() : 0;
        const auto header = [&](uint32_t value) {
            const auto le = plat::Le32Bytes(value);
            bytes.append(le.begin(), le.end());
        };
        try {
            header(static_cast<uint32_t>(m_nCount));
            header(static_cast<uint32_t>(entrySize));
            for (int i = 0; i < m_nCount; ++i) {
                const std::vector<uint8_t>& block = m_blocks[size_t((m_nRead + i) % kSlotCount)];
                std::string entry(block.begin(), block.begin() + std::min(block.size(), entrySize));
                entry.resize(entrySize, '\0');
                bytes += entry;
            }
        } catch (const std::exception&) {
            return -1;
        }
    }
    // Written whole and renamed into place, so a cut write keeps the previous list.
    return plat::ReplaceFileContents(LocalFilePath(path), bytes, kFileMode) ? 0 : -1;
}

int CNetQueue::LoadFromFile(std::string_view path) {
    RemoveAll();
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return -1;
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<int64_t>(in.tellg());
    in.seekg(0);
    uint8_t header[kFileHeaderSize];
    if (fileSize < int64_t(kFileHeaderSize) || !in.read(reinterpret_cast<char*>(header), sizeof header))
        return -2;
    const auto count = static_cast<int32_t>(plat::ReadLe32(header));
    const auto entrySize = static_cast<int32_t>(plat::ReadLe32(header + 4));
    if (count <= 0)
        return 0;
    // An entry that the file cannot hold is short; nothing is allocated on the header's word.
    if (entrySize < 0)
        return -3;
    // Entries of no bytes take no room in the file; past the slots they would only be refused.
    const int32_t entries = entrySize == 0 ? std::min(count, int32_t(kSlotCount)) : count;
    std::vector<uint8_t> entry;
    for (int32_t i = 0; i < entries; ++i) {
        const int64_t at = int64_t(kFileHeaderSize) + int64_t(i) * entrySize;
        if (at + entrySize > fileSize)
            return -3;
        entry.resize(size_t(entrySize));
        if (entrySize > 0 && !in.read(reinterpret_cast<char*>(entry.data()), entrySize))
            return -3;
        Add(entry.data(), entrySize);
    }
    return 0;
}
