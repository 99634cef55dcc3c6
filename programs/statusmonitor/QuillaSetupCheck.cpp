/*
 * Turns the texts and choices of a setup form into two finished records, or into the first
 * refusal. The result starts as a copy of the current records and is filled step by step: numbers
 * first, then the mail server with its question, then the required texts. A refusal is built as a
 * fresh result, so the half-filled copies never reach the caller. Tests on texts look at the
 * converted and cut bytes, not at what was typed.
 */
#include "programs/statusmonitor/QuillaSetupCheck.h"

#include "libs/statuslink/FixedText.h"
#include "platform/strings/CodePage.h"

#include <algorithm>
#include <cctype>

namespace corvina {

namespace {

// Both ends are allowed values; the message is the one given when a number lies outside them.
struct Range {
    int low;
    int high;
    const char* message;
};

// By unit index.
constexpr Range kPeriodRanges[] = {
    {1, 59, "점검 주기를 1에서 59 사이로 설정하십시오."},
    {1, 23, "점검 주기를 1에서 23 시간 사이로 설정하십시오."},
    {1, 364, "점검 주기를 1에서 364 사이로 설정하십시오."},
};
// There are only two rows: keep unit 2 has no limits, so the unit must be tested before it is used
// as an index here.
constexpr Range kKeepRanges[] = {
    {1, 23, "에러 로그 보관 기간을 1에서 23 시간 사이로 설정하십시오."},
    {1, 364, "에러 로그 보관 기간을 1에서 364 사이로 설정하십시오."},
};

constexpr const char* kNoServerQuestion =
    "메일 서버가 없으면 메일 통보가 동작하지 않습니다.\n그래도 계속하시겠습니까?";

// An empty text counts as blank too, since all_of is true when there is nothing to test; a tab
// counts as content.
bool BlankWithoutSpaces(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

QuillaSetupResult Refuse(SetupField field, std::string message) {
    QuillaSetupResult result;
    result.refused = field;
    result.message = std::move(message);
    return result;
}

} // namespace

int ReadSetupNumber(const std::string& text) {
    // The cut comes before blanks are skipped, so they use up places: "12345" reads as 1234, and
    // three spaces before "59" leave only 5. Four characters also keep the value far from
    // overflowing an int.
    const std::string head = text.substr(0, 4);
    size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == '-' || head[i] == '+'))
        negative = head[i++] == '-';
    int value = 0;
    for (; i < head.size() && std::isdigit(static_cast<unsigned char>(head[i])); ++i)
        value = value * 10 + (head[i] - '0');
    return negative ? -value : value;
}

QuillaSetupResult CheckQuillaSetup(const QuillaSetupForm& form, const tagSetupForQuilla& current,
                                   const tagSetupForQuillaComm& currentComm,
                                   const ConfirmNoMailServer& confirm) {
    QuillaSetupResult result;
    result.setup = current;
    result.comm = currentComm;

    // An index outside the list, such as -1, is taken as the nearest entry, which keeps the table
    // lookup below in bounds.
    const int periodUnit = std::clamp(form.periodUnit, 0, 2);
    const int period = ReadSetupNumber(form.period);
    const Range& periodRange = kPeriodRanges[periodUnit];
    if (period < periodRange.low || period > periodRange.high)
        return Refuse(SetupField::Period, periodRange.message);
    // A stored unit outside 0 to 2 counts as a change even with the same number, because the
    // clamped unit cannot equal it.
    result.periodChanged = period != current.nCheckPeriod || periodUnit != current.nCheckPeriodUnit;

    const int keepUnit = std::clamp(form.keepUnit, 0, 2);
    const int keep = ReadSetupNumber(form.keep);
    // With unit 2 the number is stored unchecked, even the 0 that a blank edit gives.
    if (keepUnit < 2) {
        const Range& keepRange = kKeepRanges[keepUnit];
        if (keep < keepRange.low || keep > keepRange.high)
            return Refuse(SetupField::Keep, keepRange.message);
    }
    result.setup.nCheckPeriod = period;
    result.setup.nCheckPeriodUnit = periodUnit;
    result.setup.nKeepValue = keep;
    result.setup.nKeepUnit = keepUnit;
    // The list starts at "1", so index 0 is stored as hour 1 and index 22 as hour 23.
    result.setup.nStandardHour = std::clamp(form.standardIndex, 0, 22) + 1;

    tagSetupForQuillaComm& comm = result.comm;
    comm.nSmtpAuth = form.auth ? 1 : 0;
    // The texts go into their fields in the station's code page, each cut after its last whole
    // character that leaves room for the terminating zero.
    osprane::WriteField(comm.szMailServer,
                        plat::Utf8ToAnsiWithin(form.mailServer, sizeof comm.szMailServer - 1));
    // An empty confirm function counts as a No. After a Yes the checks go on, and the mail texts
    // below are still required.
    if (BlankWithoutSpaces(osprane::ReadField(comm.szMailServer)) && !(confirm && confirm(kNoServerQuestion)))
        return Refuse(SetupField::MailServer, "");

    // Every text is taken as far as its field holds it and tested as stored.
    struct Required {
        SetupField field;
        // A reference to the form's text and a pointer into result.comm: both outlive the tables,
        // which copy nothing.
        const std::string& text;
        char* target;
        size_t size;
        const char* message;
    };
    const Required mail[] = {
        {SetupField::MailId, form.mailId, comm.szMailUser, sizeof comm.szMailUser,
         "메일 서버 ID가 입력되지 않았습니다."},
        {SetupField::MailPassword, form.mailPassword, comm.szMailPassword, sizeof comm.szMailPassword,
         "메일 서버 비밀번호가 입력되지 않았습니다."},
        {SetupField::AdminMail, form.adminMail, comm.szAdminMail, sizeof comm.szAdminMail,
         "관리자 E-Mail 주소가 입력되지 않았습니다."},
        {SetupField::ReportMail, form.reportMail, comm.szReportMail, sizeof comm.szReportMail,
         "보고 E-Mail 주소가 입력되지 않았습니다."},
    };
    const Required isp[] = {
        {SetupField::IspPhone, form.ispPhone, comm.szProviderPhone, sizeof comm.szProviderPhone,
         "ISP 접속 번호가 입력되지 않았습니다."},
        {SetupField::IspId, form.ispId, comm.szProviderUser, sizeof comm.szProviderUser,
         "ISP ID가 입력되지 않았습니다."},
        {SetupField::IspPassword, form.ispPassword, comm.szProviderPassword, sizeof comm.szProviderPassword,
         "ISP 비밀번호가 입력되지 않았습니다."},
    };
    // Answers true when the stored text is blank. The whole field is zeroed first, so a shorter
    // text leaves no tail of the older one, and the byte held back by size - 1 stays as the
    // terminator.
    auto store = [](const Required& field) {
        const std::string bytes = plat::Utf8ToAnsiWithin(field.text, field.size - 1);
        std::fill(field.target, field.target + field.size, '\0');
        std::copy(bytes.begin(), bytes.end(), field.target);
        return BlankWithoutSpaces(bytes);
    };
    for (const Required& field : mail)
        if (store(field))
            return Refuse(field.field, field.message);
    // Without the modem the form's ISP texts are neither tested nor stored, and the current
    // record's values stay.
    comm.nModemMailing = form.modem ? 1 : 0;
    if (form.modem)
        for (const Required& field : isp)
            if (store(field))
                return Refuse(field.field, field.message);
    return result;
}

} // namespace corvina
