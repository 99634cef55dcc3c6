// The site's answer to a login (201) as the session takes it apart: a text part of keys, then the
// SUID and, when TIMEZONE says so, the site's time zone. The first two bytes give the text part's
// length (cut to what follows), the rest is the body. Whatever the body holds, the answer is
// accepted only when its binary part holds all it announces, and then the SUID and time zone are
// the bytes right after the text part.
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceLogin.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t* body = data + 2;
    const size_t bodySize = size - 2;
    const size_t text = std::min<size_t>(data[0] | data[1] << 8, bodySize);
    const size_t bin = bodySize - text;

    CServiceLogin login;
    login.StoreReply(body, static_cast<int32_t>(text), static_cast<int32_t>(bin), SVC_LOGIN_OK);
    GUID suid{};
    std::string version = "unchanged";
    if (!login.ReadAnswer(suid, version)) {
        // A refused answer leaves the caller's SUID, version and the time zone as they were.
        const GUID none{};
        Require(std::memcmp(&suid, &none, sizeof suid) == 0 && version == "unchanged" &&
                !login.HasTimeZone());
        return 0;
    }
    Require(!login.IsSiteFull() && !login.IsSiteInSetup() && !login.IsSiteNoConnection());
    Require(bin >= sizeof suid && std::memcmp(&suid, body + text, sizeof suid) == 0);
    if (login.HasTimeZone())
        Require(bin >= sizeof suid + CServiceLogin::kTimeZoneSize &&
                std::memcmp(login.GetTimeZone(), body + text + sizeof suid, CServiceLogin::kTimeZoneSize) ==
                    0);
    // A second reading finds the answer taken.
    GUID again{};
    Require(!login.ReadAnswer(again, version));
    return 0;
}
