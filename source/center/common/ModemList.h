// The installed modems as the client's pages ask for them. Each modem that dial-up finds on the
// station's serial lines (plat::dialup::ListDevices) gets a modem profile in the settings store,
// numbered 0-9 in the order found, under HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\DialUp\Modem\000n:
// "Model" (the device unless an operator named it), "AttachedTo" ("COM<n>", n its place in the
// station's port map), "DCB" (binary, the port speed at byte 4), "Reset", and a "Settings" subkey
// with the AT fragments the initialisation string is built from. A profile an operator edited is
// left as it is. The lines are probed once per object, at its first question, since a probe talks
// to every candidate line; every answer is then read from the profiles afresh.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CModemList {
public:
    // At most this many modems are ever seen.
    static constexpr int kMaxModems = 10;
    // Names holding this text are left out of the counts and lists.
    static constexpr const char* kVirtualModemName = "IP Virtual Modem";
    // The speed a new profile records: every serial line of the station runs at it.
    static constexpr int kLineSpeed = 115200;
    static constexpr const char* kModemKey = "SOFTWARE\\ZER4\\DialUp\\Modem";
    // The class key the modems were kept under, given to those who ask for it.
    static constexpr const char* kModemClassGuid = "{4D36E96D-E325-11CE-BFC1-08002BE10318}";
    // The AT fragments of a profile's "Settings" subkey.
    static constexpr const char* kFragmentNames[] = {
        "CallSetupFailTimer", "InactivityTimeout", "SpeakerMode_Dial",   "SpeakerMode_OFF",
        "SpeakerVolume_Low",  "SpeakerVolume_Med", "SpeakerVolume_High", "ErrorControl_On",
        "Compression_On",     "FlowControl_Hard",  "Modulation_CCITT",   "Blind_Off"};

    CModemList();
    virtual ~CModemList();

    // The modems that count (named, and not the virtual one).
    int GetCount();
    // The name of the first such modem; empty when there is none.
    std::string GetFirstModem();
    // The index 0-9 of the first modem of that name (ignoring case) that has a port; -1 when the
    // name is empty or no modem qualifies. The virtual modem is found too.
    int FindModem(const std::string& name);
    bool IsModemInstalled(const std::string& name) { return FindModem(name) != -1; }
    std::string GetModemName(int index);
    // The settings key of modem index ("SOFTWARE\ZER4\DialUp\Modem\0003").
    std::string GetModemKey(int index);
    std::string GetModemClassGuid() const { return kModemClassGuid; }
    static std::string FormatModemIndex(int index);
    // The port text of the modem at the index ("COM2"); empty when there is none.
    std::string GetPortName(int index);
    // The number after "COM" of the port (0 when unknown).
    int GetPortNumber(int index);
    int GetPortNumber(const std::string& name) { return GetPortNumber(FindModem(name)); }
    // The port speed recorded for the named modem: one of the standard speeds, else 0.
    int GetBaudRate(const std::string& name);
    // The AT initialisation string of the named modem with the speaker as asked (-1 none, 0 off,
    // 1 low, 2 medium, 3 high), ending with the literal "<cr>" the pages show.
    std::string BuildInitString(const std::string& name, int speakerMode = -1);
    bool HasSpeakerControl(const std::string& name);
    int CountSpeakerVolumes(const std::string& name);
    // "Reset" of the modem; empty when it is "NONE".
    std::string GetResetString(const std::string& name);
    // The first subkey below key\subkey; empty when none.
    std::string GetFirstSubKey(const std::string& key, const std::string& subKey);
    // The names that count, in index order (what the pages put in a list).
    std::vector<std::string> GetModemNames();

    // A string value of the settings store; def when it cannot be read.
    static std::string ReadRegString(const std::string& key, const std::string& name, const std::string& def);

private:
    // Probes the lines and makes the profiles of the modems found (once per object).
    void Refresh();
    std::string Fragment(int index, std::string_view name);
    static bool Counts(const std::string& name);

    bool m_bProbed = false;
};
