// The station's dial-up phone book: a text file of our own with one section per entry,
//   [V Network]
//   DeviceType=modem
//   DeviceName=/dev/ttyUSB0
//   PhoneNumber=...
//   NetProtocols=4
//   FramingProtocol=1
//   Options=0x4e18
// Entry names compare without regard to case. The file holds no passwords: those are given with
// each dial. Changes are written whole (the old file stays until the new one is complete) under a
// lock shared with the other programs of the station.
#pragma once

#include "platform/dialup/DialUpTypes.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dialup {

class PhoneBook {
public:
    // Bounds on what is read: a longer file, more entries or longer values are cut there.
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    static constexpr size_t kMaxEntries = 256;
    static constexpr size_t kMaxValue = 255;

    // An empty path means the default phone book.
    // kErrorAlreadyExists when an entry of that name exists (nothing changes), else writes the
    // entry: kOk, kErrorCannotWritePhoneBook, or kErrorInvalidParameter for a name or value that
    // cannot be stored.
    static long CreateEntry(const Entry& entry, const std::filesystem::path& book = {});
    // kErrorCannotFindEntry when there is no such entry (also without a phone book).
    static long GetEntry(std::string_view name, Entry& out, const std::filesystem::path& book = {});
    // Replaces the entry of that name (adds it when missing).
    static long SetEntry(const Entry& entry, const std::filesystem::path& book = {});

    // The entries of a phone book's text, in file order; lines that are no entry field are skipped.
    static std::vector<Entry> Parse(std::string_view text);
    static std::string Format(const std::vector<Entry>& entries);
    // Whether the text can stand in the file as a name or a value.
    static bool IsStorable(std::string_view text, bool isName);
};

} // namespace plat::dialup
