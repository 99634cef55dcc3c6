/*
 * Writes the login note through CIniStore and looks up the IPv4 text that can go into it. The two
 * functions share no state: the caller passes the address in, and an empty one is written like any
 * other.
 */
#include "source/center/connect/ConnectedFile.h"

#include "source/center/common/IniStore.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <climits>
#include <string>

bool CConnectedFile::Write(std::string_view folder, std::string_view stationAddress,
                           std::string_view userName) {
    std::string path(folder);
    // A separator is added only where needed: "a\b" gives "a\b\Connected.dat", "a/b/" gives
    // "a/b/Connected.dat", and an empty folder leaves the bare file name.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += kFileName;
    CIniStore store(path);
    store.SetValue(kSection, kAddressKey, stationAddress, true);
    store.SetValue(kSection, kUserKey, userName, true);
    return store.WriteFile();
}

std::string CConnectedFile::LocalStationAddress() {
    char host[HOST_NAME_MAX + 1] = {};
    // The last byte of the zeroed buffer is withheld, so even a cut name stays terminated.
    if (gethostname(host, sizeof(host) - 1) != 0)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return {};
    std::string text;
    char dotted[INET_ADDRSTRLEN] = {};
    // The cast holds because the hints admit AF_INET results only.
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof(dotted)))
        text = dotted;
    freeaddrinfo(found);
    return text;
}
