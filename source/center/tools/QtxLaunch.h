// Starts the text-data manager, an outside program installed on the station, for one kind of
// text data, or brings its window forward: the search panel's text-data buttons use it. The
// manager's windows are other programs' windows, reached through the host by their titles; the
// manager is started with an argument vector, never a shell line.
#pragma once

#include <string>
#include <vector>

class CQtxLaunchHost {
public:
    virtual ~CQtxLaunchHost() = default;
    // The data folder setting (ending in '\'), read without writing anything; empty when none.
    virtual std::string DataFolder() = 0;
    virtual bool IsEnterprise() = 0;
    // The manager's window title for the kind.
    virtual std::string ManagerTitle(int kind) = 0;
    // The site's text-data id (asked of the site session); empty when none came.
    virtual std::string RequestQtxId() = 0;
    // Whether a window of that title is up; a system command posted to it.
    virtual bool FindWindow(const std::string& title) = 0;
    virtual void PostSysCommand(const std::string& title, unsigned command) = 0;
    // Starts the program with its arguments; false when it could not start.
    virtual bool Launch(const std::string& program, const std::vector<std::string>& args) = 0;
    // A message box with the string of that id.
    virtual void Report(unsigned stringId) = 0;
};

class CQtxLauncher {
public:
    static constexpr unsigned IDS_QTX_ID_MISSING = 9582;
    static constexpr unsigned IDS_INSTALL_QTX = 9583;
    static constexpr unsigned IDS_DOWNLOAD_DATABASES = 9584;
    static constexpr unsigned IDS_QTX_START_FAILED = 9597;
    // Old result windows are asked to close this many times.
    static constexpr int kResultWindowCloses = 6;

    explicit CQtxLauncher(CQtxLaunchHost& host) : m_host(host) {}

    // 1 when the manager was started or its window brought forward or put away, else 0 (the
    // reason reported through the host).
    int LaunchTextDataSearch(int kind);
    // The title of the manager's result windows.
    std::string ResultTitle() const;

private:
    CQtxLaunchHost& m_host;
    // Whether the launcher last put each kind's window away: the next press brings it back.
    bool m_minimised[5] = {};
};
