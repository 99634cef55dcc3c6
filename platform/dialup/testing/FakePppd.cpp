// A stand-in for pppd in the dial-up tests. It takes the real daemon's argument vector, reads the
// account from the options file the way pppd does (quoted words with '\' escapes), and plays a link
// set-up with the far end on the modem line (the test's pseudo-terminal modem): it sends its
// arguments and the account there, and logs what pppd would log for the far end's answer. It ends
// on SIGTERM or SIGHUP as pppd does, or when the far end hangs up.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// pppd's exit codes used here.
constexpr int kExitFatal = 1;
constexpr int kExitOpenFailed = 7;
constexpr int kExitNegotiationFailed = 10;
constexpr int kExitSignal = 5;
constexpr int kExitHangup = 16;
constexpr int kExitAuthFailed = 19;
constexpr int kAnswerMs = 10000;

std::string g_logFile;

void Log(const std::string& line) {
    std::ofstream out(g_logFile, std::ios::app);
    out << line << "\n";
}

std::string Hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The words of an options file: blanks separate, double quotes group, '\' escapes one character.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\n' || c == '\t' || c == '\r')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

bool WriteLine(int fd, const std::string& line) {
    const std::string text = line + "\r\n";
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The next line from the far end; empty with hungUp set when the line went away, empty alone on a
// signal or when nothing came in time.
std::string ReadLine(int fd, int signals, std::string& pending, bool& hungUp, bool& signalled, int ms) {
    for (int waited = 0; waited <= ms;) {
        const size_t end = pending.find_first_of("\r\n");
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty())
                return line;
            continue;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {signals, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 50);
        waited += 50;
        if (ready <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info;
            [[maybe_unused]] const ssize_t got = ::read(signals, &info, sizeof info);
            signalled = true;
            return {};
        }
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            hungUp = true;
            return {};
        }
        pending.append(buffer, static_cast<size_t>(got));
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGHUP);
    sigaddset(&mask, SIGINT);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    const int signals = signalfd(-1, &mask, SFD_CLOEXEC);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::string device, optionsFile;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "logfile" && i + 1 < args.size())
            g_logFile = args[i + 1];
        else if (args[i] == "file" && i + 1 < args.size())
            optionsFile = args[i + 1];
        else if (device.empty() && !args[i].empty() && args[i][0] == '/')
            device = args[i];
    }
    if (g_logFile.empty() || optionsFile.empty() || device.empty())
        return 2;
    std::ifstream in(optionsFile);
    std::stringstream options;
    options << in.rdbuf();
    std::string user, password;
    const std::vector<std::string> words = Words(options.str());
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "user")
            user = words[i + 1];
        else if (words[i] == "password")
            password = words[i + 1];
    }

    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        Log("Failed to open " + device + ": " + std::strerror(errno));
        return kExitOpenFailed;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    std::string all;
    for (const std::string& arg : args)
        all += (all.empty() ? "" : " ") + Hex(arg);
    Log("pppd 2.4.9 started by test, uid 0");
    Log("Connect: ppp0 <--> " + device);
    if (!WriteLine(fd, "ARGS " + all) || !WriteLine(fd, "LOGIN " + (user.empty() ? "-" : Hex(user)) + " " +
                                                            (password.empty() ? "-" : Hex(password))))
        return kExitFatal;

    std::string pending;
    bool hungUp = false, signalled = false;
    const std::string answer = ReadLine(fd, signals, pending, hungUp, signalled, kAnswerMs);
    if (signalled) {
        Log("Terminating on signal 15");
        return kExitSignal;
    }
    if (hungUp || answer == "HANGUP") {
        Log("Modem hangup");
        Log("Connection terminated.");
        return kExitHangup;
    }
    if (answer == "DENIED") {
        Log("PAP authentication failed");
        return kExitAuthFailed;
    }
    char local[64] = "", remote[64] = "";
    if (std::sscanf(answer.c_str(), "WELCOME %63s %63s", local, remote) != 2) {
        Log("LCP: timeout sending Config-Requests");
        return kExitNegotiationFailed;
    }
    Log("PAP authentication succeeded");
    Log(std::string("local  IP address ") + local);
    Log(std::string("remote IP address ") + remote);

    for (;;) {
        const std::string line = ReadLine(fd, signals, pending, hungUp, signalled, kAnswerMs);
        if (signalled) {
            Log("Terminating on signal 15");
            Log("Connection terminated.");
            WriteLine(fd, "BYE");
            return kExitSignal;
        }
        if (hungUp || line == "HANGUP") {
            Log("Modem hangup");
            Log("Connection terminated.");
            return kExitHangup;
        }
    }
}
