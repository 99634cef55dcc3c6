// Global memory blocks: a table of the live blocks, so that a stale or made-up handle finds
// nothing.
#include "platform/ui/GlobalMemory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// The address of a Block is its handle, while the bytes live in the vector, so they can move
// without the handle changing.
struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

// Blocks bigger than this are refused: drag data and clipboard texts are small.
constexpr size_t kMaxBlock = size_t{1} << 30;

std::mutex g_lock;
// The set is never destroyed, so blocks can still be looked up and freed while static objects go
// at program exit.
std::unordered_set<Block*>& Live() {
    static auto* live = new std::unordered_set<Block*>;
    return *live;
}

// The caller must hold g_lock. The handle is only compared with the table, and is not dereferenced
// unless it is found there.
Block* Find(HGLOBAL h) {
    auto* b = reinterpret_cast<Block*>(h);
    return b && Live().count(b) ? b : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    if (bytes > kMaxBlock)
        return nullptr;
    auto* b = new (std::nothrow) Block;
    if (!b)
        return nullptr;
    // The bytes are made before the block enters the table, so a failed allocation leaves nothing
    // to take out again. A size of 0 still gives a valid handle.
    try {
        b->bytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    std::lock_guard guard(g_lock);
    Live().insert(b);
    return reinterpret_cast<HGLOBAL>(b);
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT) {
    std::lock_guard guard(g_lock);
    Block* b = Find(block);
    if (!b || bytes > kMaxBlock)
        return nullptr;
    try {
        // A resize that throws leaves the vector unchanged. One that succeeds may move the bytes,
        // so pointers from an earlier GlobalLock must be fetched again.
        b->bytes.resize(bytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return block;
}

void* GlobalLock(HGLOBAL block) {
    std::lock_guard guard(g_lock);
    Block* b = Find(block);
    if (!b)
        return nullptr;
    ++b->locks;
    // An empty block still gives a pointer, as a locked block always does.
    static unsigned char empty = 0;
    return b->bytes.empty() ? &empty : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    std::lock_guard guard(g_lock);
    Block* b = Find(block);
    if (!b || b->locks == 0)
        return FALSE;
    // TRUE means still locked. After two locks the first unlock gives TRUE and the second FALSE,
    // so FALSE alone does not mean failure.
    return --b->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) {
    std::lock_guard guard(g_lock);
    Block* b = Find(block);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    std::lock_guard guard(g_lock);
    Block* b = Find(block);
    if (!b)
        return block;
    Live().erase(b);
    delete b;
    return nullptr;
}

// Write divides by the growth step, so 0 is turned into 1.
CSharedFile::CSharedFile(UINT allocFlags, UINT growBytes)
    : m_flags(allocFlags), m_grow(growBytes ? growBytes : 1) {}

CSharedFile::~CSharedFile() {
    if (m_block)
        GlobalFree(m_block);
}

BOOL CSharedFile::Write(const void* data, UINT count) {
    if (count == 0)
        return TRUE;
    if (!data)
        return FALSE;
    const size_t needed = m_length + count;
    const size_t have = m_block ? GlobalSize(m_block) : 0;
    if (needed > have) {
        // Rounds up to whole steps: 5000 bytes with a step of 4096 give 9095 / 4096 = 2 steps,
        // 8192 bytes. Small writes then rarely need a new size.
        const size_t size = (needed + m_grow - 1) / m_grow * m_grow;
        HGLOBAL grown = m_block ? GlobalReAlloc(m_block, size, m_flags) : GlobalAlloc(m_flags, size);
        // The old block and length are still in place here, so what was written before survives a
        // failed growth.
        if (!grown)
            return FALSE;
        m_block = grown;
    }
    auto* p = static_cast<unsigned char*>(GlobalLock(m_block));
    if (!p)
        return FALSE;
    std::memcpy(p + m_length, data, count);
    GlobalUnlock(m_block);
    m_length = needed;
    return TRUE;
}

// Clearing the members keeps the destructor from freeing the caller's block and lets the next
// Write start a new one at position 0.
HGLOBAL CSharedFile::Detach() {
    HGLOBAL block = m_block;
    m_block = nullptr;
    m_length = 0;
    return block;
}
