/*
 * Passes the dial-up account on from the platform's settings reader.
 */
#include "libs/statuslink/DialUpAccount.h"

namespace osprane {

std::string DialUpUser() {
    return plat::dialup::DialUpUser();
}

std::string DialUpPassword() {
    return plat::dialup::DialUpPassword();
}

} // namespace osprane
