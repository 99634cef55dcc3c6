// What the main window keeps for the commands that name sites by the text-data manager's ids:
// for now the connection limit of Data\maxconn.dat, the highest site slot index those commands
// let stay open before they connect one more site.
#pragma once

class CQtxSiteIds {
public:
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

private:
    int m_nConnectionLimit = kDefaultConnectionLimit;
};
