// The favorites of the client: saved sets of connected sites, each with the cameras and mosaic
// cells chosen per site, the current slot and the highest slot at the moment of saving. They live
// in Data\Favorites.dat of the working folder: a 44-byte header kept as it was read, a 72-byte
// block (the count and the show-after-connect flag), then count records of 1928 bytes.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kFavoriteSites = 16;

// One favorite as the file stores it.
struct tagFAVORITE_RECORD {
    char szName[128];                      // NUL-terminated, at most 127 characters
    CSiteInfo aSite[kFavoriteSites];       // the connected sites, packed from entry 0 in slot order
    uint16_t awCameraMask[kFavoriteSites]; // per entry: the selected cameras (bit n: camera n+1)
    uint16_t awMosaicMask[kFavoriteSites]; // per entry: the site's mosaic cells
    int32_t nCurSite;                      // current slot when saved
    int32_t nSiteTop;                      // highest open slot when saved
    uint8_t abReserved[256];
};
static_assert(sizeof(tagFAVORITE_RECORD) == 1928);
static_assert(offsetof(tagFAVORITE_RECORD, aSite) == 128);
static_assert(offsetof(tagFAVORITE_RECORD, awCameraMask) == 1600);
static_assert(offsetof(tagFAVORITE_RECORD, awMosaicMask) == 1632);
static_assert(offsetof(tagFAVORITE_RECORD, nCurSite) == 1664);
static_assert(offsetof(tagFAVORITE_RECORD, nSiteTop) == 1668);
static_assert(offsetof(tagFAVORITE_RECORD, abReserved) == 1672);

// The block after the file's header.
struct tagFAVORITE_BLOCK {
    int32_t nCount;
    uint8_t bShowAfterConnect; // switch the current-screen mosaic on after connecting
    uint8_t abReserved[67];
};
static_assert(sizeof(tagFAVORITE_BLOCK) == 72);
static_assert(offsetof(tagFAVORITE_BLOCK, bShowAfterConnect) == 4);

class CFavoritesFile {
public:
    static constexpr size_t kHeaderSize = 44;
    static constexpr size_t kPrefixSize = kHeaderSize + sizeof(tagFAVORITE_BLOCK); // 116
    static constexpr size_t kNameMax = sizeof(tagFAVORITE_RECORD::szName) - 1;
    // The file below the working folder.
    static constexpr const char* kFileName = "\\data\\Favorites.dat";

    // Results of Load and Save.
    static constexpr int kOk = 0;
    static constexpr int kNoFile = -1;   // cannot be opened (or created)
    static constexpr int kShort = -2;    // shorter than header and block
    static constexpr int kBadCount = -3; // the count is negative or more than the file holds
    static constexpr int kWriteFailed = -4;

    // Data\Favorites.dat of the working folder (the station root).
    static std::filesystem::path DefaultPath();

    // Reads the file. On any failure the list is empty, the flag 0 and the header zero; the
    // answer says why. The count is checked against the file's length before a record is read.
    int Load(const std::filesystem::path& path);
    // Writes header, block (count = the records held) and records as one whole-file replacement,
    // readable by the owner only (the records hold site passwords); a failed write keeps the old
    // file.
    int Save(const std::filesystem::path& path) const;
    // The file's bytes as Save writes them.
    std::string Serialize() const;

    const std::vector<tagFAVORITE_RECORD>& Entries() const { return m_entries; }
    size_t Count() const { return m_entries.size(); }
    // The index of the favorite of exactly that name, -1 when none.
    int Find(std::string_view name) const;
    void Add(const tagFAVORITE_RECORD& record);
    // False for an index outside the list.
    bool Remove(size_t index);
    void Clear();
    bool GetShowAfterConnect() const { return m_block.bShowAfterConnect != 0; }
    void SetShowAfterConnect(bool show) { m_block.bShowAfterConnect = show ? 1 : 0; }

    // The record's name, read within its field.
    static std::string NameOf(const tagFAVORITE_RECORD& record);
    // Sets the name, cut to 127 characters; the rest of the field is zero.
    static void SetName(tagFAVORITE_RECORD& record, std::string_view name);
    // The entries of the record that name a site (an address or a site ID), in order, up to its
    // highest slot, which is taken within 0..15: an empty or broken record gives none.
    static std::vector<int> FilledEntries(const tagFAVORITE_RECORD& record);

private:
    std::array<uint8_t, kHeaderSize> m_header{};
    tagFAVORITE_BLOCK m_block{};
    std::vector<tagFAVORITE_RECORD> m_entries;
};
