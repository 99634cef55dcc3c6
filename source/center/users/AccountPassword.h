// The check value of the station password kept in line 1 of the account file. A password is kept
// as a salted slow hash (PBKDF2 with SHA-256), marked "$pbkdf2-sha256$" and followed by the round
// count, the salt and the hash in hexadecimal; a line without the mark is the older form, the
// password as upper-case hexadecimal text, which is accepted and then rewritten as a hash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace users {

// The longest station password the account dialogs take.
inline constexpr size_t kMaxAccountPassword = 64;

enum class AccountCheck {
    Wrong,
    Right,
    RightOldForm, // right, and the line is of the older form: rewrite it as a hash
};

// A new check value for the password (a fresh random salt each time); empty when the hash could
// not be made.
std::string MakeAccountPasswordLine(std::string_view password);
// Whether entered is the password whose check value line holds (case counts). An empty or
// malformed line matches nothing.
AccountCheck CheckAccountPassword(std::string_view line, std::string_view entered);
// True for a line of the hashed form.
bool IsHashedAccountLine(std::string_view line);

} // namespace users
