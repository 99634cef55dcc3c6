// The checks of the unattended edition's setup dialog, on copies of the two records: a refused
// field names itself and its message and changes nothing; an accepted form gives both records
// whole, to be stored together.
#pragma once

#include "libs/statuslink/SetupRecords.h"

#include <functional>
#include <string>

namespace corvina {

// What the dialog's fields hold, as the window shows them (UTF-8).
struct QuillaSetupForm {
    std::string period;
    int periodUnit = 0; // 0 minutes, 1 hours, 2 days
    std::string keep;
    int keepUnit = 0;      // 0 hours, 1 days, 2 keep for ever
    int standardIndex = 0; // the entry of "1".."23"
    bool auth = false;
    std::string mailServer, mailId, mailPassword, adminMail, reportMail;
    bool modem = false;
    std::string ispPhone, ispId, ispPassword;
};

// The field a refusal puts the focus on.
enum class SetupField {
    None,
    Period,
    Keep,
    MailServer,
    MailId,
    MailPassword,
    AdminMail,
    ReportMail,
    IspPhone,
    IspId,
    IspPassword,
};

struct QuillaSetupResult {
    SetupField refused = SetupField::None; // None: accepted
    std::string message;                   // the refusal's message
    tagSetupForQuilla setup{};
    tagSetupForQuillaComm comm{};
    bool periodChanged = false;
};

// The question asked when no mail server is given; true goes on.
using ConfirmNoMailServer = std::function<bool(const std::string& question)>;

// Checks the form in the dialog's order against the current records. A blank mail server asks
// confirm; a No refuses the server field with an empty message (the question was the message).
QuillaSetupResult CheckQuillaSetup(const QuillaSetupForm& form, const tagSetupForQuilla& current,
                                   const tagSetupForQuillaComm& currentComm,
                                   const ConfirmNoMailServer& confirm);

// The leading decimal number of at most the first four characters, as the edits are read; 0 when
// there is none.
int ReadSetupNumber(const std::string& text);

} // namespace corvina
