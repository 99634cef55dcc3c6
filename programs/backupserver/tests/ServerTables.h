// The server's own string tables, as the program reads its texts, for the life of the object; in
// the language of a locale when one is given.
#pragma once

#include "platform/strings/ResString.h"
#include "programs/backupserver/ServerStrings.h"
#include "testing/ScopedEnv.h"

#include <optional>

namespace tandrel_test {

class ServerTables {
public:
    explicit ServerTables(const char* locale = nullptr) {
        if (locale)
            m_locale.emplace("LC_ALL", locale);
        tandrel::UseServerStringTables();
    }
    ~ServerTables() { SetStringTableFolder({}); }
    ServerTables(const ServerTables&) = delete;
    ServerTables& operator=(const ServerTables&) = delete;

private:
    std::optional<testing_support::ScopedEnv> m_locale;
};

} // namespace tandrel_test
