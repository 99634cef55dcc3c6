/*
 * Carries the site's text commands over one line driver and turns what the site sends into calls
 * on the host. The line has two kinds of reader, the poll thread and a request waiting for its
 * answer, and m_lineLock keeps them apart. A request marks the link busy, writes its text and
 * waits in WaitWord, which also catches fixed words that come instead of the answer. Events seen
 * by either reader end in ProcessSiteEvent. OpenLine must succeed before a request can work, and
 * CloseLine joins the thread before the port goes.
 */
#include "source/center/session/legacy/CommM.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "platform/base/Notice.h"
#include "platform/base/StationRoot.h"
#include "platform/strings/ResString.h"
#include "source/center/session/legacy/LegacyProtocol.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

namespace {

// The order is part of the code: WaitWord puts its expected word at place 0, so entry i here is
// reported as i + 1. "SITE_" is the seventh entry and gives 7, which is kWordSite. A word inserted
// in the middle shifts the numbers below.
constexpr const char* kFixedWords[] = {"SITECALL", "OK",     "CONNECT", "NO CARRIER",
                                       "ERROR",    "NO_CAP", "SITE_",   "CENTER-DIS"};
constexpr int kWordSiteCall = 1;
constexpr int kWordNoCarrier = 4;
constexpr int kWordError = 5;
constexpr int kWordSite = 7;
constexpr int kWordCenterDis = 8;
// "Connection failed because site program disconnected"
constexpr uint32_t IDS_SITE_PROGRAM_DISCONNECTED = 61210;

// Local time, not UTC; tm_mon counts from 0, hence the + 1.
int CurrentMonth() {
    const std::time_t t = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mon + 1;
}

// Leading digits of a text as a number.
int LeadingNumber(const std::string& text, size_t limit) {
    int value = 0;
    // Stops at the first other character, so "12a" gives 12 and a text without leading digits
    // gives 0. The cast keeps isdigit defined for bytes above 127.
    for (size_t i = 0; i < text.size() && i < limit && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

// The driver is borrowed: it is not deleted here and is used without a null check, so it must
// outlive this object.
CCommM::CCommM(CCommDrv* driver) : m_pDrv(driver), m_programFolder(plat::StationRoot()) {}

// Ends the thread only; hanging up and closing the port is the work of CloseLine.
CCommM::~CCommM() {
    m_poll.RequestExit();
    m_poll.Join();
}

void CCommM::SetHost(CLegacyLinkHost* host) {
    m_pHost = host;
    m_pDrv->SetHost(host);
}

void CCommM::SetModemCommand(const std::string& command) {
    // The size counts a closing zero, so 80 characters are kept.
    m_strModemCommand = command.substr(0, kModemCommandBytes - 1);
}

bool CCommM::OpenLine(int dialMode, int comNumber, int rate) {
    if (!m_pDrv->OpenPort(dialMode, comNumber, 0, rate) && !m_pDrv->OpenPort(dialMode, comNumber, 0, rate))
        return false;
    m_nDialMode = dialMode;
    // Set before the thread starts, so its first turn already reads.
    m_bPollEnabled = true;
    if (!m_poll.IsRunning())
        m_poll.Start([this] { PollThread(); });
    return true;
}

void CCommM::CloseLine() {
    m_pDrv->CancelTransfer();
    m_bPollEnabled = false;
    // The thread ends through its flag and is joined, so nothing reads a closed line.
    m_poll.RequestExit();
    m_poll.Join();
    // Must come before ClosePort, because hanging up still writes to the line and may wait for the
    // modem's "OK".
    HangUp();
    if (m_pDrv->IsOpen())
        m_pDrv->ClosePort();
    m_nDialMode = CCommDrv::kModeClosed;
}

void CCommM::PollThread() {
    while (!m_poll.ExitRequested() && m_pDrv->IsOpen()) {
        if (m_bPollEnabled.load()) {
            // Tries the lock without waiting: while an exchange holds the line, the thread sleeps
            // a turn instead of queueing behind it.
            std::unique_lock lock(m_lineLock, std::try_to_lock);
            if (lock.owns_lock()) {
                PollLine();
                // No sleep on this path, since PollLine has already given the read its
                // kPollWaitMs.
                continue;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollWaitMs));
    }
}

void CCommM::SetBusy(bool busy) {
    if (busy) {
        // The flag goes first so that no further turn begins, then the lock is passed through and
        // not kept; WaitWord takes it again for itself. The flag is not counted: the first
        // SetBusy(false) brings polling back, even inside an outer exchange.
        m_bPollEnabled = false;
        m_lineLock.lock(); // waits for a poll turn that is reading
        m_lineLock.unlock();
    } else {
        m_bPollEnabled = m_pDrv->IsOpen();
    }
}

bool CCommM::IsLineAlive() {
    if (!m_pDrv->IsOpen())
        return false;
    std::lock_guard lock(m_lineLock);
    // The driver's waits count 18 to the second, as the products in Dial and WaitWord show, so
    // this is one second.
    return m_pDrv->WaitForWords(m_strModemCommand, {"OK"}, 18) == 0;
}

bool CCommM::Dial(const std::string& number, int tries, int seconds) {
    if (!m_pDrv->IsOpen())
        return false;
    // Held over all tries. IsLineAlive locks again on the same thread, which is why the mutex is
    // recursive.
    std::lock_guard lock(m_lineLock);
    const int mode = m_nDialMode.load();
    // A direct line skips the modem check; otherwise the modem gets two chances to answer.
    if (mode != CCommDrv::kModeDirect && !IsLineAlive() && !IsLineAlive())
        return false;
    std::string dialled = number;
    // Pulse dialling keeps digits only: "031-234" becomes "031234".
    if (mode == CCommDrv::kModePulse) {
        dialled.clear();
        for (const char c : number)
            if (std::isdigit(static_cast<unsigned char>(c)))
                dialled += c;
    }
    for (int i = 0; i < tries; ++i)
        if (m_pDrv->Dial(dialled, static_cast<uint32_t>(seconds) * 18) == 0)
            return true;
    return false;
}

int CCommM::WaitWord(const std::string& text, const std::string& expected, int seconds) {
    // During a transfer the incoming bytes belong to it, so no word is looked for and nothing is
    // written.
    if (!m_pDrv->IsOpen() || m_pDrv->IsReceiving() || m_pDrv->IsSending())
        return -1;
    std::lock_guard lock(m_lineLock);
    std::vector<std::string> words{expected};
    for (const char* word : kFixedWords)
        words.emplace_back(word);
    // Emptied first, so that after a failed wait AnswerAfter cannot find the answer of an earlier
    // exchange.
    m_strAnswer.clear();
    const int index = m_pDrv->WaitForWords(text, words, static_cast<uint32_t>(seconds) * 18);
    if (index == 0)
        m_strAnswer = m_pDrv->LastText();
    if (index <= 0)
        return index;
    switch (index) {
    case kWordSiteCall:
        m_bSiteCalling = true;
        break;
    case kWordNoCarrier:
    case kWordError:
        // Hangs up while the lock is still held, and clears the site code with the other call
        // state. Callers must take what they need from it before they wait.
        CarrierLost();
        break;
    case kWordSite: {
        const std::string& last = m_pDrv->LastText();
        // The driver may stop at "SITE_" before the line is complete, so the text after those 5
        // characters is joined with the rest of the line.
        std::string line = last.substr(last.find("SITE_") + 5) + m_pDrv->ReadRestOfLine(kLineBytes);
        if (line.size() > kLineBytes)
            line.resize(kLineBytes);
        m_strLine = line;
        ProcessSiteEvent("SITE_" + line);
        // The expected word may stand behind "SITE_", as with "SITE_" followed by "VERSION"; this
        // then counts as the answer, although the event was handled too. An empty expected word
        // would match any line, hence the first test.
        if (!expected.empty() && line.find(expected) != std::string::npos) {
            m_strAnswer = "SITE_" + line;
            return 0;
        }
        m_pDrv->SendString("SNDKIL");
        return kWordSite;
    }
    case kWordCenterDis:
        SiteDisconnect();
        break;
    default:
        break;
    }
    return index;
}

bool CCommM::Login(const std::string& identification, const std::string& password, int month) {
    // The default month 0 falls in here and means the current one, which goes into the login
    // number with the password.
    if (month < 1 || month > 12)
        month = CurrentMonth();
    char text[300];
    // The identification is cut at 200 characters and the number padded to five digits, 42 as
    // 00042, so the text stays well inside the buffer.
    std::snprintf(text, sizeof text, "PMS_PWORD%.200s%.5d%c", identification.c_str(),
                  legacy::LoginNumber(password, month), '\r');
    SetBusy(true);
    bool ok = false;
    for (int i = 0; i < 2 && !ok; ++i)
        ok = WaitWord(text, "PASSIN", 5) == 0;
    SetBusy(false);
    return ok;
}

int CCommM::GetVersion() {
    SetBusy(true);
    int version = 0;
    for (int i = 0; i < 2; ++i) {
        if (WaitWord("PMS_VERSION\r", "VERSION", 3) != 0)
            continue;
        // Read while still busy, as AnswerAfter may have to fetch more from the line.
        // "VERSION0123" gives 123; 0 is returned when both tries fail.
        version = LeadingNumber(AnswerAfter("VERSION", 4), 4);
        break;
    }
    SetBusy(false);
    return version;
}

std::string CCommM::AnswerAfter(const std::string& word, size_t limit) {
    const size_t at = m_strAnswer.find(word);
    if (at == std::string::npos)
        return {};
    std::string reply = m_strAnswer.substr(at + word.size());
    // Reads on only when neither the line's end nor the limit is reached: for limit 4 and
    // "VERSION12", two more characters are asked for.
    if (reply.find('\r') == std::string::npos && reply.size() < limit)
        reply += m_pDrv->ReadRestOfLine(limit - reply.size());
    // Without a '\r' find gives npos, the largest value, and min then picks the limit.
    return reply.substr(0, std::min(reply.find('\r'), limit));
}

bool CCommM::RequestVersion() {
    // Does not wait; version events that the poll thread sees go to the host.
    return m_pDrv->SendString("PMS_VERSION\r");
}

std::string CCommM::GetSearchDate() {
    SetBusy(true);
    std::string date;
    for (int i = 0; i < 2; ++i) {
        if (WaitWord("PMS_SEARCHDATE\r", "SEARCHDATE", 3) != 0)
            continue;
        date = AnswerAfter("SEARCHDATE", kLineBytes);
        break;
    }
    SetBusy(false);
    return date;
}

bool CCommM::RestartSite() {
    return m_pDrv->SendString("PMS_SITERESTART\r");
}

bool CCommM::RequestFile(const std::string& name, int tries) {
    if (!m_pDrv->IsConnected())
        return false;
    // Worked out before the tries, since a lost carrier during WaitWord clears m_strSiteCode.
    const auto folder = legacy::SiteFolderFor(m_programFolder / "Dizude", m_strSiteCode);
    const auto target = folder ? plat::SafeJoin(*folder, name) : std::nullopt;
    if (!target)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    SetBusy(true);
    bool ok = false;
    for (int i = 0; i < tries && !ok; ++i) {
        // Checked before each try, because the wait before it may have ended in a hang-up.
        if (!m_pDrv->IsConnected() || m_pDrv->IsSending())
            break;
        // Held from the request to the end of the transfer, so the poll thread cannot take the
        // bytes that follow the ZMODEM header.
        std::lock_guard lock(m_lineLock);
        if (WaitWord("PMS_FSEND" + name + "\r", kZmodemHeader, 3) == 0)
            ok = m_pDrv->ReceiveFile(*target, true);
    }
    SetBusy(false);
    return ok;
}

bool CCommM::SendFileRetry(const std::filesystem::path& source, int tries) {
    if (!m_pDrv->IsConnected())
        return false;
    SetBusy(true);
    bool ok = false;
    for (int i = 0; i < tries && !ok; ++i) {
        std::lock_guard lock(m_lineLock);
        ok = m_pDrv->SendFile(source);
    }
    SetBusy(false);
    return ok;
}

bool CCommM::SendPtzCommand(int camera, int command, int value) {
    char text[32];
    // The remainders keep the fields at 4, 1 and 2 digits: camera 12, command 3, value 5 gives
    // "PMS_PTILT0012305".
    std::snprintf(text, sizeof text, "PMS_PTILT%.4d%.1d%.2d\r", camera % 10000, command % 10, value % 100);
    // Command 9 is kept for later when a transfer runs; the others are written at once.
    return command == 9 ? SendCommand(text) : m_pDrv->SendString(text);
}

bool CCommM::RequestPtzStatus(int camera) {
    char text[32];
    std::snprintf(text, sizeof text, "PMS_PTCON%.2d\r", camera % 100);
    return m_pDrv->SendString(text);
}

bool CCommM::RequestInputState() {
    return m_pDrv->SendString("PMS_ADATA\r");
}

bool CCommM::SetManualControl(bool on, int output) {
    if (!m_pDrv->IsOpen() || !m_pDrv->IsConnected())
        return false;
    char text[32];
    // Output 3 switched on gives "PMS_MNUAL03ON".
    std::snprintf(text, sizeof text, on ? "PMS_MNUAL%.2dON\r" : "PMS_MNUAL%.2dOFF\r", output % 100);
    return m_pDrv->SendString(text);
}

bool CCommM::SetAlarmState(bool on) {
    if (!m_pDrv->IsOpen())
        return false;
    SetBusy(true);
    // One try of two seconds; another word in place of "MSGIN" counts as failure.
    const bool ok = WaitWord(on ? "PMS_BSANG\r" : "PMS_NOMAL\r", "MSGIN", 2) == 0;
    SetBusy(false);
    return ok;
}

bool CCommM::SendCommand(const std::string& text) {
    if (m_pDrv->IsReceiving() || m_pDrv->IsSending())
        return m_pDrv->AppendPending(text);
    return m_pDrv->SendString(text);
}

void CCommM::PollLine() {
    // Takes no lock itself: PollThread holds it around this call.
    std::string got = m_pDrv->ReadAvailable(kPollWaitMs);
    if (got.empty())
        return;
    if (got.size() > kLineBytes)
        got.resize(kLineBytes); // the rest is dropped, as the line buffer holds no more
    // Several lines may wait together: each is looked at, so no event is lost behind another.
    size_t start = 0;
    while (start < got.size()) {
        size_t end = got.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = got.size();
        // The '\n' of a "\r\n" pair leaves an empty piece, which is skipped.
        if (end > start)
            PollText(got.substr(start, end - start));
        start = end + 1;
    }
}

// The order of the tests decides: a lost carrier wins even over the file window, and an open file
// window takes everything else before site events are looked for.
void CCommM::PollText(const std::string& got) {
    m_strLine = got;
    const bool header = got.find(kZmodemHeader) != std::string::npos;
    if (got.find("NO CARRIER") != std::string::npos) {
        HangUp();
        Host().OnCommEvent(kCommEventClosed);
    } else if (m_bFileWindow.load()) {
        if (header && !m_pDrv->IsReceiving()) {
            m_bTransferAnnounced = true;
            m_bSiteCalling = true;
            Host().OnCommEvent(kCommEventTransfer);
        } else {
            Host().OnFileData();
        }
    } else if (got.find("SITE_") != std::string::npos) {
        ProcessSiteEvent(got.substr(got.find("SITE_")));
    } else if (got.find("NO_CAP") != std::string::npos) {
        ProcessSiteEvent(got.substr(got.find("NO_CAP")));
    } else if (got.find("RING") != std::string::npos) {
        // Clears the modem's "OK" off the line before answering. "ATA" is sent whatever the wait
        // gives, and the resulting "CONNECT" is picked up by a later PollText.
        m_pDrv->WaitForWords(m_strModemCommand, {"OK"}, 18);
        m_pDrv->SendString("ATA\r");
    } else if (got.find("CONNECT") != std::string::npos) {
        m_pDrv->SetConnected(true);
        Host().OnCommEvent(kCommEventIncoming);
    } else if (got.find("SNDFIN") != std::string::npos) {
        // The end of a multi-file send: nothing more.
    } else if (got.find("CENTER-DIS") != std::string::npos) {
        SiteDisconnect();
    } else if (header && !m_pDrv->IsReceiving()) {
        m_bTransferAnnounced = true;
        m_bSiteCalling = true;
        Host().OnCommEvent(kCommEventTransfer);
    }
}

void CCommM::ProcessSiteEvent(const std::string& line) {
    // A message sound next to a transfer's start is the transfer's, not a sound.
    if (line.find(kZmodemHeader) != std::string::npos && line.find("SITE_SEN") != std::string::npos) {
        // A header seen while already receiving announces nothing new; the line is dropped in both
        // cases.
        if (!m_pDrv->IsReceiving()) {
            m_bTransferAnnounced = true;
            m_bSiteCalling = true;
            Host().OnCommEvent(kCommEventTransfer);
        }
        return;
    }
    const legacy::SiteEvent event = legacy::ParseSiteEvent(line);
    switch (event.kind) {
    case legacy::SiteEvent::kContinue:
        SendCommand(""); // an empty text: nothing reaches the line
        break;
    case legacy::SiteEvent::kAlarm:
        // Cut to start at the alarm word, as OnAlarmEvent parses the text a second time.
        OnAlarmEvent(line.substr(line.find(event.word)));
        break;
    case legacy::SiteEvent::kInputs:
        Host().PostOutputState(event.flags);
        if (event.hasVersion)
            Host().SetSiteVersion(event.version);
        break;
    case legacy::SiteEvent::kVersion:
        Host().SetSiteVersion(event.number);
        break;
    case legacy::SiteEvent::kPtz:
        Host().SetAuxOutputState(event.camera, event.flagText);
        break;
    case legacy::SiteEvent::kMessage:
        PlayMessageSound(event.number);
        break;
    case legacy::SiteEvent::kNoCapture:
        Host().ShowNoCapture(event.camera, event.text);
        break;
    default:
        break;
    }
}

void CCommM::OnAlarmEvent(const std::string& event) {
    m_bSiteCalling = true;
    m_bAlarm = true;
    // The site gets its acknowledgement before the folder work and the host calls, which may take
    // time.
    m_pDrv->SendString("PMSOK\r");
    const legacy::SiteEvent parsed = legacy::ParseSiteEvent(event);
    // A code that names no plain folder makes none.
    if (const auto folder = legacy::SiteFolderFor(m_programFolder / "Dizude", parsed.siteCode)) {
        // Takes the folder's own name, so the member holds a code that makes a folder; otherwise
        // the former code stays.
        m_strSiteCode = folder->filename().string();
        std::error_code ec;
        std::filesystem::create_directories(*folder / legacy::DateFolderName(plat::Now()), ec);
    }
    // Comes after the flags and the site code are set, so the host can read them in its callback.
    Host().OnCommEvent(kCommEventAlarm);
    Host().PlaySound(m_programFolder / "data" / "emergency.wav");
}

void CCommM::PlayMessageSound(int number) {
    if (number < 1 || number > 8)
        return;
    const std::filesystem::path file = m_programFolder / "data" / ("msg" + std::to_string(number) + ".wav");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return;
    Host().PlaySound(file);
    // Sent only for a number from 1 to 8 whose sound file exists.
    m_pDrv->SendString("MSGOK");
}

void CCommM::CarrierLost() {
    // Clears the call state first, so the host already sees a link without site or alarm.
    HangUp();
    Host().OnCommEvent(kCommEventClosed);
}

void CCommM::SiteDisconnect() {
    plat::Notify(plat::NoticeKind::Warning, LoadResString(IDS_SITE_PROGRAM_DISCONNECTED));
    // The line is not hung up here; the host is only told.
    Host().OnSiteDisconnect();
}

void CCommM::HangUp() {
    m_strSiteCode.clear();
    m_strText2.clear();
    m_strLine.clear();
    m_bSiteCalling = false;
    m_bAlarm = false;
    m_bTransferAnnounced = false;
    m_pDrv->CancelTransfer();
    if (m_pDrv->IsConnected()) {
        // The text goes out while still connected, and not on a direct line.
        if (m_nDialMode.load() != CCommDrv::kModeDirect)
            m_pDrv->SendString("NO CARRIER");
        m_pDrv->Disconnect();
    }
    if (!m_strModemCommand.empty())
        IsLineAlive();
}

std::filesystem::path CCommM::PrepareDataFolder() {
    // Free space in 64 bits: any disk of today holds more than 4 GB.
    const auto space = plat::GetDriveSpace('C');
    // Exactly 5 MB free is still too little. An unreadable drive, an unusable site code and a
    // failed creation also give an empty path, so callers need one test.
    if (!space || space->freeBytes <= kDataFolderMinBytes)
        return {};
    const auto folder = legacy::SiteFolderFor(plat::DriveFolder('C') / "Data", m_strSiteCode);
    if (!folder)
        return {};
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    return ec ? std::filesystem::path() : *folder;
}
