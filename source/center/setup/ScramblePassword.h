// The stored form of a recorder's keypad and DVR passwords (DPassword.ini, DPassword.dat): a
// one-way, deterministic derivation of the typed text, the same for the DVR password page and the
// keypad password dialog. The recorder compares stored forms only, so the salt and the round count
// are fixed here, once, for every place that makes or checks a form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of every stored form.
inline constexpr size_t kScrambledLength = 250;
// The derivation: PBKDF2 with HMAC-SHA-256 over the typed text with this salt and round count.
inline constexpr std::string_view kScrambleSalt = "DizudeDvrPassword/1";
inline constexpr int kScrambleRounds = 20000;
// The profile's word for "no password is set": far shorter than any stored form, so none equals it.
inline constexpr std::string_view kNoPasswordMarker = "NOPASSWORD";

// The 250 printable characters (letters, digits, '.' and '/') stored for the typed text. The empty
// text gives 250 '*', which is outside that alphabet, so it equals no form of a typed password.
// Empty as well when the derivation fails (it does not on a working system).
std::string ScramblePassword(std::string_view typed);
