// What the main window keeps for the commands that name sites by the text-data manager's ids: the
// text-data site id each site reported last (Data\qtxid.dat), the connection limit of
// Data\maxconn.dat (the highest site slot index those commands let stay open before they connect
// one more site), and the titles of the text-data manager's windows.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// One record of qtxid.dat and one entry of the table: texts NUL-terminated and NUL-padded.
struct tagQTX_SITE_ID {
    char szSiteID[8]; // at most 7 characters
    char szQtxID[21]; // at most 20 characters
};
static_assert(sizeof(tagQTX_SITE_ID) == 29);
static_assert(offsetof(tagQTX_SITE_ID, szQtxID) == 8);

class CQtxSiteIds {
public:
    static constexpr const char* kQtxIdFile = "\\Data\\qtxid.dat";
    // Entries of the table; records of listed sites past these are ignored.
    static constexpr size_t kMaxEntries = 256;
    static constexpr size_t kMaxSiteIdChars = 7;
    static constexpr size_t kMaxQtxIdChars = 20;
    // A qtxid.dat longer than this many records is not read: no station keeps that many sites.
    static constexpr size_t kMaxFileRecords = 65536;

    // The file below the program folder.
    static constexpr const char* kMaxConnFile = "\\Data\\maxconn.dat";
    // The limit index without a usable file: five sites.
    static constexpr int kDefaultConnectionLimit = 4;
    static constexpr int kMaxConnections = 256;

    // Reads the first 5 bytes of maxconn.dat as a decimal number n and keeps n - 1 when n is 1 to
    // 256, else the default index 4. A missing file is created holding "5" and four NUL bytes;
    // a file that exists but cannot be read keeps the default and is left as it is. Answers the
    // index kept.
    int LoadConnectionLimit();
    int GetConnectionLimit() const { return m_nConnectionLimit; }

    // Rebuilds the table from qtxid.dat, keeping in file order the records whose site ID isListed
    // answers true for. Records of listed sites past kMaxEntries are ignored: they stay in the file
    // until it is rewritten, which happens, whole from the table, when a record was dropped. A
    // missing or unreadable file (or one longer than kMaxFileRecords) leaves the table empty.
    void Load(const std::function<bool(std::string_view siteId)>& isListed);
    // Stores the text-data site id of a site in qtxid.dat, both texts trimmed first: overwrites
    // the id of the site's first record (matched exactly) when it differs and the new id is not
    // empty, or appends a record when the site has none. Nothing is stored for a site ID that is
    // empty or longer than 7 characters or an id longer than 20. True when the file was written
    // (whole: a failed write keeps the old file), which the caller follows with Load.
    bool Save(std::string_view siteId, std::string_view qtxId);
    // The site ID of the first entry whose text-data site id is exactly qtxId; empty when none.
    std::string FindSiteId(std::string_view qtxId) const;
    // The entries in use, in table order.
    size_t GetCount() const;
    const tagQTX_SITE_ID& GetEntry(size_t index) const { return m_aEntries[index]; }

    // The window title of the text-data manager's kind (1 POS, 2 ATM, 3 card access, 4 IOPC; any
    // other kind as POS), in the enterprise edition's form when enterprise is set.
    static std::string GetQtxManagerTitle(int kind, bool enterprise);

private:
    int m_nConnectionLimit = kDefaultConnectionLimit;
    std::array<tagQTX_SITE_ID, kMaxEntries> m_aEntries{};
};
