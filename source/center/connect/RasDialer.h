// The dial-up link to a site under the station's phone-book entry "V Network". So far it answers
// what the modem page asks: the modem of that entry.
#pragma once

#include <filesystem>
#include <string>

class CRasDialer {
public:
    static constexpr const char* kEntryName = "V Network";

    // An empty phone book path means the station's default phone book.
    explicit CRasDialer(std::filesystem::path phoneBook = {});
    virtual ~CRasDialer();

    // The device (modem) of the entry "V Network"; empty when the entry cannot be read.
    std::string GetEntryDeviceName() const;

private:
    std::filesystem::path m_phoneBook;
};
