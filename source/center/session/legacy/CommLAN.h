// The LAN command link of the older sites: commands on a command connection the client opens,
// acknowledgements on the same connection, files over a short-lived data connection that the site
// opens back to a listening port of the client, current-screen pictures and the site's event texts.
// One object per site; it blocks its caller for the bounded waits of each exchange.
#pragma once

#include "platform/net/TcpSocket.h"
#include "source/center/session/legacy/LegacyLinkHost.h"
#include "source/center/session/legacy/LegacyProtocol.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

class CCommLAN;

// The command connection: one stream socket to the site, connected flag and the site's address.
class CCommandLink {
public:
    // The owner window's connect time-out.
    static constexpr uint32_t kConnectMs = 30000;
    // A command is written only when the socket takes it within this.
    static constexpr uint32_t kWritableMs = 1000;

    explicit CCommandLink(CCommLAN* owner) : m_pOwner(owner) {}

    // Stores both, closes an old socket and connects: the connected flag.
    bool Connect(uint16_t port, const std::string& address);
    void Close();
    bool IsConnected() const { return m_bConnected && m_socket.IsOpen(); }
    // Writes the whole block; false (and the connection is closed) when it cannot.
    bool Write(const std::string& block);
    // Reads exactly size bytes, each piece waiting up to ms: false for a close, error or time-out.
    bool ReadExact(void* data, size_t size, uint32_t ms);
    plat::net::TcpSocket& Socket() { return m_socket; }
    const std::string& Address() const { return m_strAddress; }
    // The address the site sees this station at, and the site's own.
    std::string LocalAddress() const;
    std::string PeerAddress() const { return m_socket.PeerAddress(); }

private:
    CCommLAN* m_pOwner;
    bool m_bConnected = false;
    std::string m_strAddress;
    int32_t m_nPort = 0;
    plat::net::TcpSocket m_socket;
};

class CCommLAN {
public:
    static constexpr uint16_t kFirstDataPort = 20001;
    static constexpr uint16_t kLastDataPort = 20100;
    static constexpr uint16_t kStartDataPort = 20002;
    // Consecutive accept time-outs that are reported (and the count starts over).
    static constexpr int kAcceptFailureLimit = 10;
    // Consecutive picture errors after which screens are no longer asked for by themselves.
    static constexpr int kScreenErrorLimit = 10;
    // Picture-name slots per site of the multi-site control, filled round robin.
    static constexpr int kPictureSlots = 20;
    static constexpr size_t kPieceBytes = 4096;

    // The waits of an exchange, in milliseconds.
    struct Timeouts {
        uint32_t ackRead = 60000;     // each read of an acknowledgement
        uint32_t accept = 8000;       // the site's data connection
        uint32_t uploadAccept = 2000; // the same for an upload
        uint32_t dataRead = 4000;     // each piece of a file (800 rounds of 5 ms)
    };

    CCommLAN();
    ~CCommLAN();
    CCommLAN(const CCommLAN&) = delete;
    CCommLAN& operator=(const CCommLAN&) = delete;

    void SetHost(CLegacyLinkHost* host) { m_pHost = host; }
    void SetSiteSlot(int slot) { m_nSiteSlot = slot; }
    // The site folders: configuration files go to <siteBase>/<site code>, pictures and screens to
    // the RAM data folder.
    void SetFolders(const std::filesystem::path& siteBase, const std::filesystem::path& ramFolder);
    // The site the link serves (its folder name); an alarm's code replaces it.
    void SetSiteCode(const std::string& code) { m_strSiteCode = code; }
    void SetTimeouts(const Timeouts& timeouts) { m_timeouts = timeouts; }
    // Data ports: first == 0 listens on any free port and announces the one it got (tests).
    void SetDataPorts(uint16_t first, uint16_t last);

    bool Connect(uint16_t port, const std::string& address);
    void Close();
    bool IsConnected() const { return m_link.IsConnected(); }

    // Writes one command; false when the link is not connected or the write fails (the owner
    // hears of a failed write).
    bool SendCommand(uint16_t command, uint16_t param, const std::string& text, uint16_t extra = 0);
    // Reads one acknowledgement and acts on it: true for the codes taken as an answer.
    bool ReadAck();
    // The site sent something unasked (an event or an answer).
    void OnReceive() { ReadAck(); }
    // The site closed the command connection.
    void OnClose();

    // The requests; each true when the site answered as asked.
    bool Login(const std::string& identification, const std::string& password, int month);
    bool FetchConfigFile(const std::string& name);
    bool FetchIndexFile(const std::string& name, const std::filesystem::path& target);
    bool FetchCodecFile(const std::string& name, const std::filesystem::path& target);
    bool FetchPictureFile(const std::string& name);
    bool UploadFile(const std::filesystem::path& source, const std::string& name);
    bool RequestScreen(uint16_t cameraMask);
    int GetVersion();
    std::string GetSiteInfo();
    bool AskPtzStatus(int camera);
    bool AskControlStatus();
    bool SwitchOutput(int output, bool on);
    bool SendPtz(int camera, int command, int value);
    bool SendText(const std::string& text);

    // An event text of the site (shared words with the modem link).
    void ProcessEvent(const std::string& text);

    uint16_t GetDataPort() const { return m_wDataPort; }
    int GetAcceptFailures() const { return m_nAcceptFailures; }
    bool IsBusy() const { return m_bBusy; }
    bool IsSiteCalling() const { return m_bSiteCalling; }
    bool IsAlarm() const { return m_bAlarm; }
    const std::string& GetSiteCode() const { return m_strSiteCode; }
    const std::string& GetAckBody() const { return m_strAckBody; }
    uint16_t GetAckCode() const { return m_ackHeader.wCode; }
    const std::string& GetPictureName(int slot) const { return m_pictureNames[static_cast<size_t>(slot)]; }
    // Where a picture of the current screen is stored.
    std::filesystem::path ScreenFolder() const;

private:
    friend class CCommandLink;
    // Advances the data port (wrapping past the last) and runs the transfer of a file command.
    bool GetDataFile(uint16_t command, const std::string& name, int kind,
                     const std::filesystem::path& target);
    bool ReceiveBody(plat::net::TcpSocket& data, const std::filesystem::path& target, int64_t size);
    bool SendBody(plat::net::TcpSocket& data, const std::filesystem::path& source, const std::string& name);
    // Waits for the site's data connection; strangers are turned away.
    bool AcceptFromSite(plat::net::TcpListener& listener, plat::net::TcpSocket& out, uint32_t ms);
    bool ReadScreen();
    bool WaitAck(uint16_t code);
    void OnAlarm(const legacy::SiteEvent& event);
    void LinkClosed();

    CCommandLink m_link;
    CLegacyLinkHost* m_pHost = nullptr;
    CNoLegacyLinkHost m_noHost;
    int m_nSiteSlot = 0;
    tagLAN_COMMAND_HEADER m_cmdHeader{};
    tagLAN_ACK_HEADER m_ackHeader{};
    bool m_bBusy = false;
    std::string m_strSiteCode;
    bool m_bSiteCalling = false;
    bool m_bAlarm = false;
    uint16_t m_wFirstPort = kFirstDataPort;
    uint16_t m_wLastPort = kLastDataPort;
    uint16_t m_wDataPort = kStartDataPort;
    std::string m_strAckBody;
    // The last acknowledgement could not be read whole (time-out, closed link, read error).
    bool m_bAckUnread = false;
    int m_nAcceptFailures = 0;
    int m_nScreenErrors = 0;
    uint16_t m_wScreenMask = 0;
    int m_nNextPictureSlot = 0;
    std::array<std::string, kPictureSlots> m_pictureNames;
    std::filesystem::path m_siteBase;
    std::filesystem::path m_ramFolder;
    Timeouts m_timeouts;
};
