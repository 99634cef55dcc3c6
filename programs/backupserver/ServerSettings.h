// CServerSettings, the backup server's settings record: 44 bytes in CfgClientInfo.cfv of the
// ConfigVFT folder (the client program reads the same file for its server's password). Only the
// password, bytes 0 to 7, is used; the other bytes are written back as they were read. The
// password stays text, not a hash: the client program puts it into the backup requests it sends to
// sites, which log in here with it. So the file is readable and writable by its owner only (one
// found readable by others is made so when it is read), written whole and atomically; the
// password never reaches a log.
//
// The server's other settings live in the settings store under HKLM SOFTWARE\ZER4\BackupServer:
// BackupRoot, the folder that every file and folder a client names must lie in (default
// <station root>/drives, where the drive letters' folders are), and BindAddress, the address the
// server listens on. Without a BindAddress the server listens on this computer only (127.0.0.1)
// while no password is set, and on all local addresses once one is.
//
// An empty password lets nobody in: a server that nobody has given a password refuses every login.
#pragma once

#include "libs/filetransfer/lanmere/TransferClientInfo.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class CServerSettings {
public:
    static constexpr size_t kRecordSize = sizeof(tagCFG_CLIENT_INFO);
    static constexpr size_t kPasswordSize = 8;
    static constexpr std::string_view kSettingsKey = "SOFTWARE\\ZER4\\BackupServer";
    static constexpr const char* kAllAddresses = "0.0.0.0";
    static constexpr const char* kThisComputerOnly = "127.0.0.1";

    // Results of ChangePassword: the string ids of the password dialog's messages.
    static constexpr int kPasswordChanged = 0;
    static constexpr int kOldPasswordMismatch = 2;
    static constexpr int kVerifyMismatch = 3;
    // The settings file could not be written: the old password stays in force.
    static constexpr int kPasswordNotSaved = 6;
    // The password is changed, but the server cannot listen where it now should: another program
    // holds the port on an address.
    static constexpr int kListenNotMoved = 7;

    CServerSettings() = default;

    // Reads the record through the reader the client program uses too; when the file is missing,
    // the zero record (empty password) is used and written. false when it could not be read. A link
    // in the file's place is not followed, a named pipe, folder or device is not read (nor waited
    // on), and a file of another length than the record's is not taken: each stays as it is, the
    // empty password is in force, and LoadProblem says so.
    bool Load();
    // What the last Load found wrong, in the operator's words; empty when nothing was.
    const std::string& LoadProblem() const { return m_loadProblem; }
    // Makes the folders and writes the whole record. false when it cannot be written.
    bool Save() const;

    // The stored password text: bytes 0 to 7, up to the first NUL.
    std::string GetPassword() const;
    bool HasPassword() const { return m_record[0] != 0; }
    // True when a password is set and the text a client sent equals it exactly.
    bool CheckPassword(std::string_view sent) const;
    // The password dialog's rules: the old password must match the stored one and the new one its
    // verification; then the 8-byte field becomes the new password, NUL-padded (longer texts are
    // cut at 8). kPasswordChanged, kOldPasswordMismatch or kVerifyMismatch; nothing is saved here.
    int ChangePassword(std::string_view oldPassword, std::string_view newPassword, std::string_view verify);

    const uint8_t* Record() const { return m_record; }

    static std::filesystem::path FilePath();
    static std::filesystem::path BackupRoot();
    // The BindAddress setting; empty when the settings name none.
    static std::string BindAddress();
    // Where the server listens: the BindAddress setting, else all local addresses with a password
    // and this computer only without one.
    static std::string ListenAddress(bool hasPassword);

private:
    uint8_t m_record[kRecordSize] = {};
    std::string m_loadProblem;
};
