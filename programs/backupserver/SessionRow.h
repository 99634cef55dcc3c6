// What the server's window shows of one session, and the calls by which the sessions reach the
// window: its client list and its log box. The window implements CBackupServerView; the console
// program and the tests have their own.
#pragma once

#include <cstdint>
#include <string>

// One row of the client list.
struct SessionRow {
    std::string clientText;  // "address(client id)" after the login; the bare address while data flows
    std::string title;       // the backup title
    std::string currentFile; // the file being uploaded, or the AVI file being made
    int32_t totalSize = 0;
    int32_t receivedSize = 0;
    float aviProgress = 0; // percent
};

class CBackupServerView {
public:
    virtual ~CBackupServerView() = default;
    // Every call may come from any session's thread.
    virtual void AddLogLine(const std::string& text) = 0;
    virtual void AddSession(const SessionRow& row) = 0;
    // The first row whose text begins with the row's client text: -1 when there is none, else 0.
    virtual int UpdateUpload(const SessionRow& row) = 0;
    virtual int UpdateAviProgress(const SessionRow& row) = 0;
    // Deletes the first row whose text begins with the client text; nothing for an empty text.
    virtual void RemoveSession(const std::string& clientText) = 0;
    // A system command (restore, minimise, close) that another program posted to the server's
    // title, from the server's message thread. A view without a window has nothing to do.
    virtual void OnSystemCommand(uint32_t /*command*/) {}
};
