#pragma once

#include <string>

// The modem link as the dial-up image receipt uses it; the dial-up link object implements it.
class CModemImageLink {
public:
    virtual ~CModemImageLink() = default;
    virtual void SetBusy(bool busy) = 0;
    // The site's data folder (a station path, '\' separators).
    virtual std::string PrepareDataFolder() = 0;
    // Receives the files the site sends into the pattern's folder; true when it succeeded.
    virtual bool ReceiveFile(const std::string& pattern, bool overwrite) = 0;
    virtual std::string GetTransferFileName() = 0;
    virtual void ClearTransferFileName() = 0;
    // The code of the site that calls in.
    virtual std::string GetSiteCode() = 0;
};
// The dial-up link while one exists (set by the dial-up link's owner).
extern CModemImageLink* g_pModemImageLink;
