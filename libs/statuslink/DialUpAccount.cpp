#include "libs/statuslink/DialUpAccount.h"

#include "libs/statuslink/LinkSettings.h"

namespace osprane {

std::string DialUpUser() {
    return ReadLinkString(kDialUpUserValue, "Guest");
}

std::string DialUpPassword() {
    return ReadLinkString(kDialUpPasswordValue, "9157");
}

} // namespace osprane
