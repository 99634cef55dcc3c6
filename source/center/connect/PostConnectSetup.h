// The set-up that follows a site's TCP connect: the login, the user's validity checks, the
// Connected.dat note, and the downloads of the site's setup files into its folder. Every step
// waits on the site, so the LAN connect dialog runs it on a worker and shows each step it reports;
// what concerns the main window (messages, the text-data site id, the watermark) comes back in
// the result and is applied on the window's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CServiceManager;

// String ids of the connection's texts.
inline constexpr uint32_t IDS_CONNECT_SERVER_ID = 63032;    // "  Server ID : "
inline constexpr uint32_t IDS_CONNECT_LOCATION = 63034;     // " Location : "
inline constexpr uint32_t IDS_CONNECT_IP_ADDRESS = 63035;   // "  IP address : "
inline constexpr uint32_t IDS_CONNECT_PORT = 63036;         // "  Port Num. : "
inline constexpr uint32_t IDS_CONNECT_CHECKING = 63038;     // checking the password and server ID
inline constexpr uint32_t IDS_CONNECT_LOGIN_FAILED = 63039; // the site refused the ID or password
inline constexpr uint32_t IDS_CONNECT_DISCONNECTED = 63040;
inline constexpr uint32_t IDS_CONNECT_RECEIVING = 63041;
inline constexpr uint32_t IDS_CONNECT_DISCONNECTION = 63044;
inline constexpr uint32_t IDS_CONNECT_SITE_FULL = 63066;
inline constexpr uint32_t IDS_CONNECT_NO_CONNECTION = 64694;
inline constexpr uint32_t IDS_CONNECT_FAILED = 65341; // "Connection to the server has failed!"
inline constexpr uint32_t IDS_USER_EXPIRED = 65391;
inline constexpr uint32_t IDS_USER_NOT_ACTIVE = 27236;
inline constexpr uint32_t IDS_USER_OUTSIDE_WINDOW = 27237;

// The OEM variant whose sites keep no user files of their own and no PTZ user file.
inline constexpr int kOemNoUserFiles = 202;
// The string of the setup-mode refusal for an OEM variant.
uint32_t SetupModeTextId(int oemType);

// What the set-up is given: the session (connected), the site, and the facts of the main window
// it needs, read on the window's thread before the set-up starts.
struct CPostConnectRequest {
    CServiceManager* session = nullptr;
    std::string siteId; // also the name of the site folder
    std::string password;
    std::string address;
    int oemType = 0;
    bool emergency = false;
    // A refused login is met silently while the automatic-connection worker retries the site.
    bool automaticRetry = false;
    // The file the auto-login user name is read from (section: the site ID, value "name").
    std::string autoLinkPath;
};

struct CPostConnectResult {
    // 0 set up; -3 the login was refused or the user's account is not valid; -4 cancelled.
    int resultCode = 0;
    // The message for the user (0: none) and whether it is shown (a refused automatic retry is
    // silent).
    uint32_t messageId = 0;
    bool showMessage = false;
    // What fills the message's "%s" places, in order (the site's address, the seconds waited).
    std::vector<std::string> messagePlaces;
    // The user files: -1 not reached, 0 the site supplied none, 1 it supplied its expiry list.
    int expiryState = -1;
    bool hwLoaded = false;
    bool acLoaded = false;
    bool watermarkRead = false;
    uint8_t watermarkSetting[12] = {};
    uint8_t watermarkRecord[16] = {};
    std::string qtxId;
    std::string userName; // the auto-login user the checks ran for
};

class CPostConnectSetup {
public:
    // Flags of the setup-file transfers.
    static constexpr int32_t kSetupFileFlag = 4096;
    // A step reached, by the string that names it (IDS_CONNECT_CHECKING, IDS_CONNECT_DISCONNECTED,
    // IDS_CONNECT_RECEIVING); the downloads start with IDS_CONNECT_RECEIVING.
    using StepFn = std::function<void(uint32_t stringId)>;

    CPostConnectSetup(CPostConnectRequest request, StepFn step);
    virtual ~CPostConnectSetup();

    // Runs the set-up; cancel is looked at between its steps (a request in progress ends when the
    // session is closed).
    CPostConnectResult Run(const std::atomic<bool>& cancel);

    // The files fetched after the user files, in order; the PTZ table comes after "etc.dat".
    static const char* const kSetupFiles[8];

protected:
    // The user's validity at the site for the site's expiry list in its folder: 0 valid (or no
    // limit), else the string of the refusal (expired, not yet active, outside the daily window).
    virtual uint32_t CheckUserValidity(const std::string& siteId, const std::string& userName);
    // The auto-login user name of the site: value "name" of the site's section of autolink.dat.
    virtual std::string AutoLinkUserName();

private:
    bool Login(CPostConnectResult& result);
    // Steps 3 and 4: the site folder, the user files, the checks and Connected.dat; false when the
    // user is refused.
    bool CheckUser(CPostConnectResult& result);
    void PrepareSiteFolder();
    void Download(CPostConnectResult& result, const std::atomic<bool>& cancel);
    void ReadWatermark(CPostConnectResult& result);
    void ReadSiteInformation();

    CPostConnectRequest m_request;
    StepFn m_step;
    std::string m_folder; // the site folder as the session names it
};
