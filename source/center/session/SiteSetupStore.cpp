/*
 * Loads a site's setup files into fixed-size blocks and writes the hardware block back. The
 * loaders share ReadStart and reset their value or loaded flag before reading, so a failed load
 * does not pass for an earlier good one. The Etc record is the exception in where it lives: it is
 * kept in the site context stack and found through this store's address.
 */
#include "source/center/session/SiteSetupStore.h"

#include "source/center/common/AppUtil.h"
#include "source/center/session/FileTransferPaths.h"
#include "source/center/session/SiteContext.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Reads up to size bytes from the start of the file; false when it cannot be opened.
bool ReadStart(std::string_view path, void* block, size_t size) {
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return false;
    // A short file still counts as success and leaves the tail of the block untouched, so callers
    // must zero the block first.
    in.read(static_cast<char*>(block), static_cast<std::streamsize>(size));
    return true;
}

} // namespace

CSiteSetupStore::CSiteSetupStore() = default;
CSiteSetupStore::~CSiteSetupStore() = default;

void CSiteSetupStore::ClearHwSetup() {
    std::memset(m_abHwSetup, 0, sizeof m_abHwSetup);
    m_bHwLoaded = 0;
}

void CSiteSetupStore::ClearAcSetup() {
    std::memset(m_abAcSetup, 0, sizeof m_abAcSetup);
    m_bAcLoaded = 0;
}

// This block has no loaded flag; only the result of LoadPtzSpec tells an absent table from one
// full of zeros.
void CSiteSetupStore::ClearPtzSpec() {
    std::memset(m_abPtzSpec, 0, sizeof m_abPtzSpec);
}

bool CSiteSetupStore::LoadHwSetup(std::string_view path) {
    ClearHwSetup();
    if (!ReadStart(path, m_abHwSetup, sizeof m_abHwSetup)) {
        ClearHwSetup();
        return false;
    }
    m_bHwLoaded = 1;
    return true;
}

bool CSiteSetupStore::LoadAcSetup(std::string_view path) {
    ClearAcSetup();
    if (!ReadStart(path, m_abAcSetup, sizeof m_abAcSetup)) {
        ClearAcSetup();
        return false;
    }
    m_bAcLoaded = 1;
    return true;
}

bool CSiteSetupStore::LoadPtzSpec(std::string_view path) {
    ClearPtzSpec();
    if (!ReadStart(path, m_abPtzSpec, sizeof m_abPtzSpec)) {
        ClearPtzSpec();
        return false;
    }
    return true;
}

bool CSiteSetupStore::LoadCcSetup(std::string_view path) {
    m_nCcValue = 0;
    uint8_t bytes[4] = {};
    if (!ReadStart(path, bytes, sizeof bytes))
        return false;
    // The bytes are taken in the machine's own order: on a little-endian one, 01 02 00 00 gives
    // 513.
    std::memcpy(&m_nCcValue, bytes, sizeof bytes);
    return true;
}

bool CSiteSetupStore::SaveHwSetup(std::string_view path) {
    // The block replaces the file whole: a write that fails (a full disk) answers false and leaves
    // the file the site gave as it was, never a truncated one.
    const std::vector<uint8_t> bytes(m_abHwSetup, m_abHwSetup + sizeof m_abHwSetup);
    if (!WriteWholeFile(std::string(path), bytes))
        return false;
    m_bHwLoaded = 1;
    return true;
}

bool CSiteSetupStore::LoadEtcSetup(std::string_view path) {
    m_bEtcLoaded = 0;
    uint8_t* record = GetSiteEtcRecord(this);
    if (!record)
        return false;
    // Read into a zeroed buffer first, so a file that cannot be opened leaves the old record in
    // place, while one of 40 bytes replaces it with those 40 and 60 zeros.
    uint8_t bytes[kSiteEtcSize] = {};
    if (!ReadStart(path, bytes, sizeof bytes))
        return false;
    std::memcpy(record, bytes, sizeof bytes);
    m_bEtcLoaded = 1;
    return true;
}
