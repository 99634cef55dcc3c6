// Settings records of the site status monitor, each stored alone in its file with nothing before
// or after it: the automatic-check settings of the Quilla edition (SetupQuilla.dat), its mail and
// dial-up settings (CommSetupQuilla.dat) and the monitor's own options (CorvinaSetup.dat).
#pragma once

#include <cstddef>
#include <cstdint>

struct tagSetupForQuilla {
    int32_t nCheckPeriod;     // 30
    int32_t nCheckPeriodUnit; // 0 minutes, 1 hours, 2 days
    int32_t nKeepValue;       // how long the error history is kept: 1
    int32_t nKeepUnit;        // 0 hours, 1 days, 2 for ever
    int32_t nStandardHour;    // standard time, hour 1 to 23: 12
};
static_assert(sizeof(tagSetupForQuilla) == 20);
static_assert(offsetof(tagSetupForQuilla, nStandardHour) == 16);

// Texts end with a zero inside their fields.
struct tagSetupForQuillaComm {
    int32_t nModemMailing; // non-zero: dial the provider before mailing
    char szProviderPhone[12];
    char szProviderUser[32];
    char szProviderPassword[12];
    int32_t nSmtpAuth;
    char szMailServer[40];
    char szMailUser[32];
    char szMailPassword[12];
    char szReportMail[40]; // the recipients
    char szAdminMail[40];  // the sender
};
static_assert(sizeof(tagSetupForQuillaComm) == 228);
static_assert(offsetof(tagSetupForQuillaComm, szProviderPhone) == 4);
static_assert(offsetof(tagSetupForQuillaComm, szProviderUser) == 16);
static_assert(offsetof(tagSetupForQuillaComm, szProviderPassword) == 48);
static_assert(offsetof(tagSetupForQuillaComm, nSmtpAuth) == 60);
static_assert(offsetof(tagSetupForQuillaComm, szMailServer) == 64);
static_assert(offsetof(tagSetupForQuillaComm, szMailUser) == 104);
static_assert(offsetof(tagSetupForQuillaComm, szMailPassword) == 136);
static_assert(offsetof(tagSetupForQuillaComm, szReportMail) == 148);
static_assert(offsetof(tagSetupForQuillaComm, szAdminMail) == 188);

struct tagSetup {
    int32_t nClockFormat;     // the TimeStringGenerate kind of the monitor's times
    int32_t nStartWithCenter; // start together with the client program
    int32_t nRefreshMemo;     // refresh the memos on activation
    int32_t nTopMost;         // keep the window on top
};
static_assert(sizeof(tagSetup) == 16);
static_assert(offsetof(tagSetup, nTopMost) == 12);
