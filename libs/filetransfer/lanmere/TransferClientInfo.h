// The file-transfer configuration of this station, CfgClientInfo.cfv in the ConfigVFT folder of
// the station root: 44 bytes, no header. The backup server writes it (its password); the client's
// backup dialogs read the password to put into a site's backup request. Both go through this
// record and path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct tagCFG_CLIENT_INFO {
    char szPassword[8]; // at most 8 characters, NUL-padded; an 8-character password fills it
    uint8_t abReserved[36];
};
static_assert(sizeof(tagCFG_CLIENT_INFO) == 44);
static_assert(offsetof(tagCFG_CLIENT_INFO, abReserved) == 8);

namespace lanmere {

// How a read of the file went.
enum class ClientInfoRead {
    kRead,    // the whole record
    kMissing, // no file: the backup server has not written one yet
    kLink,    // a link in the file's place: not followed, as the backup server does not follow it
    kDamaged, // not a plain file, unreadable, or not 44 bytes long
};

// What is wrong with a file that is not read, as facts the program puts into its own words.
struct ClientInfoProblem {
    enum class Fault {
        kNone,       // nothing: read, or missing
        kLink,       // a link in the file's place
        kCannotOpen, // the open failed: error
        kNotAFile,   // something else stands there: kind, a word of platform/base/FileKind.h
        kCannotRead, // the read failed
        kWrongSize,  // the file holds size bytes, not the record's
    };
    Fault fault = Fault::kNone;
    std::string path;
    int error = 0;
    uint32_t kind = 0;
    uintmax_t size = 0;
};

// The file's path (found case-insensitively below the station root).
std::filesystem::path TransferClientInfoPath();
// Reads the whole record: the one reader of the file for the backup server and the client, so the
// two always agree on what the file holds. The record stays zero unless the file is a plain file
// of exactly 44 bytes (kRead). The password is taken only from the file the backup server writes,
// never from whatever another file a link in its place points at holds, and a file that is no
// plain file (a pipe) is not waited on. why, when given, gets what is wrong with the file (kNone
// with kRead and kMissing). ownerOnly: a file found readable by others is made its owner's only
// (the backup server, which writes it, does so).
ClientInfoRead ReadTransferClientInfo(tagCFG_CLIENT_INFO& info, ClientInfoProblem* why = nullptr,
                                      bool ownerOnly = false);
// The password text of a record: bytes 0 to 7 up to the first NUL.
std::string TransferClientPassword(const tagCFG_CLIENT_INFO& info);

} // namespace lanmere
