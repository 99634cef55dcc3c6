// Test support: the main window as the local options sheet's pages see it (LocalOptionsHost.h): its
// fields, which the test sets and reads back, and what was asked of it, by name.
#pragma once

#include "source/center/common/ClientConfig.h"
#include "source/center/look/windows/LocalOptionsHost.h"

#include <string>
#include <vector>

namespace look_test {

// Answers the pages from plain public fields and does no real work. A setter overwrites the field
// its getter reads, so a test can prepare a value, run a page and look at the same field again.
// Requests that carry no value append their name to one shared list instead, which keeps their
// order across the different methods.
class RecordingOptionsHost : public CLocalOptionsHost {
public:
    // Handed out by reference, so a page's changes land here directly, without a setter call.
    CClientConfig config;
    int sortOrder = 2;
    int startWithPassword = 1;
    std::string soundPath = "unchanged";
    // Stays at -1, with the path "unchanged", until SetUnknownSound replaces both.
    int soundSeconds = -1;
    int clockFormat = 0;
    // -1 means SetLanMode was not called; afterwards it is 0 or 1.
    int lanMode = -1;
    std::string entryDevice;
    // Setters leave no entry here.
    std::vector<std::string> calls;

    CClientConfig& GetClientConfig() override { return config; }
    int GetSiteSortOrder() override { return sortOrder; }
    void SetSiteSortOrder(int order) override { sortOrder = order; }
    int GetStartWithPassword() override { return startWithPassword; }
    void SetStartWithPassword(int on) override { startWithPassword = on; }
    void GetUnknownSound(std::string& path, int& seconds) override {
        path = soundPath;
        seconds = soundSeconds;
    }
    void SetUnknownSound(const std::string& path, int seconds) override {
        soundPath = path;
        soundSeconds = seconds;
    }
    void DestroyViewers() override { calls.push_back("DestroyViewers"); }
    void CreateViewers() override { calls.push_back("CreateViewers"); }
    void LoadSiteList() override { calls.push_back("LoadSiteList"); }
    void SetLanMode(bool lan) override { lanMode = lan ? 1 : 0; }
    void ShowLiveLayout() override { calls.push_back("ShowLiveLayout"); }
    std::string GetDialEntryDeviceName() override { return entryDevice; }
    int GetClockFormat() override { return clockFormat; }
    void SetClockFormat(int format) override { clockFormat = format; }
};

} // namespace look_test
