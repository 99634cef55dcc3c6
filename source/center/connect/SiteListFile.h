// The address book's site lists: \data\LSiteCInfo.dat (LAN) and \data\PSiteCInfo.dat (dial-up),
// each a plain run of 96-byte CSiteItem entries in which a group entry is followed by its sites;
// the older LAN list \Data\SiteInfo.dat (92-byte CSiteInfo records) and the flag \data\cflist.dat
// that tells the one-time conversion of the older stores has run. The site status monitor reads
// the same files, so their bytes are the format.
//
// The lists hold site passwords: they are written whole (a failed save keeps the old file) and
// readable by their owner only.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A site list in memory: the entries in file order; views name an entry by its index.
using CSiteItemList = std::vector<CSiteItem>;

class CSiteListFile {
public:
    // Paths below the program folder.
    static constexpr const char* kLanListFile = "\\data\\LSiteCInfo.dat";
    static constexpr const char* kDialListFile = "\\data\\PSiteCInfo.dat";
    static constexpr const char* kConvertedFile = "\\data\\cflist.dat";
    static constexpr const char* kSiteInfoFile = "\\Data\\SiteInfo.dat";
    // The list kinds of WriteList.
    static constexpr int kLanList = 0;
    static constexpr int kDialList = 1;
    // The name the conversion gives the first group.
    static constexpr const char* kDefaultGroup = "Server";
    // Lists and SiteInfo.dat longer than this are refused: no station keeps that many sites.
    static constexpr size_t kMaxEntries = 65536;
    // Files that hold site passwords.
    static constexpr mode_t kPasswordFileMode = 0600;

    // The list file of a kind (kDialList: PSiteCInfo.dat, any other: LSiteCInfo.dat).
    static std::filesystem::path ListPath(int kind);

    // Reads a list file: 0 with the entries in file order, -1 (and no entries) when the file is
    // missing, empty, not a whole number of entries or longer than kMaxEntries.
    static int ReadList(const std::filesystem::path& path, CSiteItemList& entries);
    static int ReadList(int kind, CSiteItemList& entries) { return ReadList(ListPath(kind), entries); }
    // Rewrites the list file of a kind whole, 96 bytes per entry in list order: 0 written, -1
    // when the write failed, the old file then kept as it was.
    static int WriteList(const CSiteItemList& entries, int kind);
    // Rewrites SiteInfo.dat whole from a LAN list: the CSiteInfo of every site entry in list
    // order, groups left out. 0 written, -1 failed (the old file kept).
    static int WriteSiteInfoFile(const CSiteItemList& lanList);

    // The int32 in cflist.dat; 0 when it cannot be read or holds fewer than 4 bytes.
    static int IsConverted();
    // The one-time conversion: SiteInfo.dat into the LAN list under the group "Server", cflist.dat
    // set to 1, then the phone book into the dial-up list. 0 done (also when cflist.dat could not
    // be written, so the conversion runs again at the next start), -1 when SiteInfo.dat could not
    // be read whole or the LAN list not written; then nothing is marked converted.
    static int ConvertSiteLists();
    // The phone book's records in its code order into the dial-up list under the group "Server";
    // blanks are taken out of every text. Always 0: a phone book that cannot be read gives a
    // list with the group alone (the phone book reports why).
    static int ConvertPhoneBook();

    // Entries as every writer starts them, from 96 zero bytes.
    static CSiteItem MakeGroup(std::string_view name);
    static CSiteItem MakeSite(std::string_view siteId, std::string_view name, std::string_view address,
                              uint16_t port, uint16_t password);
    // A text field of a record: the bytes up to its NUL, never past the field.
    template <size_t N> static std::string Text(const char (&field)[N]) { return TextOf(field, N); }
    static std::string TextOf(const char* field, size_t size);
    // Stores text in a field of size bytes: at most size - 1 bytes, the rest zero.
    static void SetText(char* field, size_t size, std::string_view text);
};
