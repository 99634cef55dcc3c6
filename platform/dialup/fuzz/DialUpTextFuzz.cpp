// Fuzz target: the texts dial-up reads from files and devices: the phone book, the connection
// records of the station's programs, the PPP daemon's log lines and the modem's answers. The first
// byte picks the reader.
#include "platform/dialup/LinkRecord.h"
#include "platform/dialup/Modem.h"
#include "platform/dialup/PhoneBook.h"
#include "platform/dialup/PppDaemon.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        const std::vector<plat::dialup::Entry> entries = plat::dialup::PhoneBook::Parse(text);
        // What was read is written back and read again the same.
        std::vector<plat::dialup::Entry> storable;
        for (const plat::dialup::Entry& entry : entries)
            if (plat::dialup::PhoneBook::IsStorable(entry.name, true) && !entry.name.empty())
                storable.push_back(entry);
        if (plat::dialup::PhoneBook::Parse(plat::dialup::PhoneBook::Format(storable)).size() !=
            storable.size())
            __builtin_trap();
        break;
    }
    case 1: {
        const size_t split = text.find('\n');
        const std::string name = text.substr(0, split);
        plat::dialup::LinkRecord::Parse(name, split == std::string::npos ? "" : text.substr(split + 1));
        break;
    }
    case 2:
        plat::dialup::PppDaemon::ParseLogLine(text);
        break;
    default:
        plat::dialup::Modem::ResultOf(text);
        plat::dialup::Modem::IsDialString(text);
        plat::dialup::PppDaemon::Quote(text);
        break;
    }
    return 0;
}
