// The unattended edition's setup checks: each refusal with its field and message, the question
// for a missing mail server, and records that change all together or not at all.
#include "programs/statusmonitor/QuillaSetupCheck.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "platform/strings/CodePage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using corvina::QuillaSetupForm;
using corvina::SetupField;

// Passes every check as it stands, so a test that spoils one field sees the refusal for that field
// and no other. Period and unit also equal those of the generated defaults, so an unedited form
// reports no changed period.
QuillaSetupForm GoodForm() {
    QuillaSetupForm form;
    form.period = "30";
    form.periodUnit = 0;
    form.keep = "7";
    form.keepUnit = 1;
    // An index from 0, stored one higher: 2 becomes 3 in the record, and 22 becomes 23.
    form.standardIndex = 2;
    form.mailServer = "smtp.site.example";
    form.mailId = "watch";
    form.mailPassword = "secret";
    form.adminMail = "station@site.example";
    form.reportMail = "chief@site.example";
    return form;
}

class QuillaSetupCheck : public ::testing::Test {
protected:
    QuillaSetupCheck() {
        CUtil::GenerateDefaultConfig(&setup);
        CUtil::GenerateDefaultCommConfig(&comm);
        // Known ISP values, so a test can tell whether an accepted form left them alone or
        // replaced them.
        osprane::WriteField(comm.szProviderPhone, "0700");
        osprane::WriteField(comm.szProviderUser, "isp-user");
    }
    // Runs the check against the fixture's stored records and answers any question with the same
    // yes or no. The new records come back in the result; the stored ones stay as they were, so
    // later calls still compare with the original period.
    corvina::QuillaSetupResult Check(const QuillaSetupForm& form, bool answerYes = true) {
        return corvina::CheckQuillaSetup(form, setup, comm, [this, answerYes](const std::string& question) {
            // Questions pile up over all calls in a test, so the counts checked later are totals.
            questions.push_back(question);
            return answerYes;
        });
    }

    tagSetupForQuilla setup{};
    tagSetupForQuillaComm comm{};
    std::vector<std::string> questions;
};

// Texts are judged after blanks are discounted, so spaces count as missing. Each row gives the
// first value outside a range, or leaves out one required text.
TEST_F(QuillaSetupCheck, EachFieldIsRefusedWithItsMessage) {
    const struct {
        const char* name;
        std::function<void(QuillaSetupForm&)> edit;
        SetupField field;
        const char* message;
    } cases[] = {
        {"60 minutes", [](auto& f) { f.period = "60"; }, SetupField::Period,
         "점검 주기를 1에서 59 사이로 설정하십시오."},
        {"0 minutes", [](auto& f) { f.period = "0"; }, SetupField::Period,
         "점검 주기를 1에서 59 사이로 설정하십시오."},
        {"empty period", [](auto& f) { f.period = ""; }, SetupField::Period,
         "점검 주기를 1에서 59 사이로 설정하십시오."},
        {"24 hours",
         [](auto& f) {
             f.period = "24";
             // The limit follows the unit: 59 for minutes, 23 for hours and 364 for days, so 24 is
             // refused here though it would do as minutes.
             f.periodUnit = 1;
         },
         SetupField::Period, "점검 주기를 1에서 23 시간 사이로 설정하십시오."},
        {"365 days",
         [](auto& f) {
             f.period = "365";
             f.periodUnit = 2;
         },
         SetupField::Period, "점검 주기를 1에서 364 사이로 설정하십시오."},
        {"keep 24 hours",
         [](auto& f) {
             f.keep = "24";
             // Keep units start at hours, whereas period units start at minutes: 0 means hours
             // here, and 1 means days.
             f.keepUnit = 0;
         },
         SetupField::Keep, "에러 로그 보관 기간을 1에서 23 시간 사이로 설정하십시오."},
        {"keep 0 days", [](auto& f) { f.keep = "0"; }, SetupField::Keep,
         "에러 로그 보관 기간을 1에서 364 사이로 설정하십시오."},
        {"no mail ID without authentication",
         [](auto& f) {
             // The mail ID is required even with authentication switched off.
             f.auth = false;
             f.mailId = "";
         },
         SetupField::MailId, "메일 서버 ID가 입력되지 않았습니다."},
        {"mail password of spaces", [](auto& f) { f.mailPassword = "   "; }, SetupField::MailPassword,
         "메일 서버 비밀번호가 입력되지 않았습니다."},
        {"no administrator", [](auto& f) { f.adminMail = ""; }, SetupField::AdminMail,
         "관리자 E-Mail 주소가 입력되지 않았습니다."},
        {"no report address", [](auto& f) { f.reportMail = " "; }, SetupField::ReportMail,
         "보고 E-Mail 주소가 입력되지 않았습니다."},
        {"modem without a number",
         [](auto& f) {
             // Switching the modem on brings in the ISP checks, in the order number, ID, password.
             // The later rows must fill the earlier fields to reach their own refusal.
             f.modem = true;
             f.ispPhone = "";
         },
         SetupField::IspPhone, "ISP 접속 번호가 입력되지 않았습니다."},
        {"modem without an ISP ID",
         [](auto& f) {
             f.modem = true;
             f.ispPhone = "0123";
             f.ispId = "";
         },
         SetupField::IspId, "ISP ID가 입력되지 않았습니다."},
        {"modem without an ISP password",
         [](auto& f) {
             f.modem = true;
             f.ispPhone = "0123";
             // ispPassword is left empty, as the form starts out, so the check stops there.
             f.ispId = "me";
         },
         SetupField::IspPassword, "ISP 비밀번호가 입력되지 않았습니다."},
    };
    for (const auto& c : cases) {
        // A fresh form per case, so that one edit does not carry over into the next.
        QuillaSetupForm form = GoodForm();
        c.edit(form);
        const corvina::QuillaSetupResult result = Check(form);
        EXPECT_EQ(c.field, result.refused) << c.name;
        EXPECT_EQ(c.message, result.message) << c.name;
    }
    // Each of these forms names a mail server, so no case may have asked anything.
    EXPECT_TRUE(questions.empty());
}

TEST_F(QuillaSetupCheck, AcceptedFormGivesBothRecordsWhole) {
    const struct {
        const char* name;
        std::function<void(QuillaSetupForm&)> edit;
        // In order: period, its unit, keep, its unit, and the standard hours.
        tagSetupForQuilla expected;
        bool periodChanged;
    } cases[] = {
        {"as stored", [](auto&) {}, {30, 0, 7, 1, 3}, false},
        {"one hour", [](auto& f) { f.period = "1", f.periodUnit = 1; }, {1, 1, 7, 1, 3}, true},
        {"59 minutes", [](auto& f) { f.period = "59"; }, {59, 0, 7, 1, 3}, true},
        {"only four characters are read", [](auto& f) { f.period = "00590"; }, {59, 0, 7, 1, 3}, true},
        {"keep for ever with an empty edit",
         [](auto& f) { f.keep = "", f.keepUnit = 2; },
         {30, 0, 0, 2, 3},
         false},
        {"standard 23 hours", [](auto& f) { f.standardIndex = 22; }, {30, 0, 7, 1, 23}, false},
    };
    // "00590" is cut to "0059" and gives 59; read whole it would be 590 and refused. With keep
    // unit 2 the empty edit passes without a range check and is stored as 0.
    for (const auto& c : cases) {
        QuillaSetupForm form = GoodForm();
        c.edit(form);
        const corvina::QuillaSetupResult result = Check(form);
        ASSERT_EQ(SetupField::None, result.refused) << c.name << ": " << result.message;
        // Compares the entire record, so a field that changes by mistake fails the case even when
        // its edit was not the subject.
        EXPECT_EQ(0, std::memcmp(&c.expected, &result.setup, sizeof c.expected)) << c.name;
        EXPECT_EQ(c.periodChanged, result.periodChanged) << c.name;
    }
    const corvina::QuillaSetupResult result = Check(GoodForm());
    EXPECT_EQ("smtp.site.example", osprane::ReadField(result.comm.szMailServer));
    EXPECT_EQ("watch", osprane::ReadField(result.comm.szMailUser));
    EXPECT_EQ("secret", osprane::ReadField(result.comm.szMailPassword));
    EXPECT_EQ("station@site.example", osprane::ReadField(result.comm.szAdminMail));
    EXPECT_EQ("chief@site.example", osprane::ReadField(result.comm.szReportMail));
    // With the modem off the ISP edits are neither required nor taken.
    EXPECT_EQ(0, result.comm.nModemMailing);
    // Still the values from the fixture's constructor.
    EXPECT_EQ("0700", osprane::ReadField(result.comm.szProviderPhone));
    EXPECT_EQ("isp-user", osprane::ReadField(result.comm.szProviderUser));
}

// Overlong texts are shortened silently, not refused.
TEST_F(QuillaSetupCheck, LongTextsAreCutToTheirFields) {
    QuillaSetupForm form = GoodForm();
    form.mailPassword = std::string(30, 'p');
    form.modem = true;
    form.ispPhone = "0123456789012345";
    form.ispId = "me";
    form.ispPassword = "pw";
    const corvina::QuillaSetupResult result = Check(form);
    ASSERT_EQ(SetupField::None, result.refused);
    // The password field has 12 bytes, so 11 characters and the terminating zero fit.
    EXPECT_EQ(std::string(11, 'p'), osprane::ReadField(result.comm.szMailPassword));
    EXPECT_EQ("01234567890", osprane::ReadField(result.comm.szProviderPhone));
    EXPECT_EQ(1, result.comm.nModemMailing);
}

// Repeats a text.
std::string Times(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// The texts go into their fields in the station's code page, each cut after its last whole
// character that leaves room for the terminating zero: no field ends in half a character.
TEST_F(QuillaSetupCheck, TextsGoIntoTheirFieldsInTheCodePageCutAtAWholeCharacter) {
    // Two bytes in UTF-8 but a single byte, E9, in CP1252, so a limit counted in typed bytes would
    // cut too early.
    const std::string e = "\xC3\xA9";      // é
    // Three bytes in UTF-8 and two, B0 A1, in CP949, so a cut by bytes could split it.
    const std::string ga = "\xEA\xB0\x80"; // a Korean syllable
    struct Case {
        const char* what;
        const char* page;
        // A pointer to member lets each row choose the edit it fills, while offset and size locate
        // the matching field in the record.
        std::string QuillaSetupForm::*text;
        size_t offset; // of the field in the record
        size_t size;
        std::string typed;
        std::string held; // the field's bytes before its zeros
    };
    using Form = QuillaSetupForm;
    using Comm = tagSetupForQuillaComm;
    // In 32 bytes 31 are usable, so 15 syllables take 30 and two zeros follow. In the 12-byte
    // password the leading "p" shifts the pairs: 1 + 5 * 2 = 11, and one zero follows. Forty bytes
    // hold 39 single-byte characters or 19 syllables.
    const Case cases[] = {
        {"mail server", "CP1252", &Form::mailServer, offsetof(Comm, szMailServer), 40, Times(e, 45),
         std::string(39, '\xE9')},
        {"mail ID", "CP949", &Form::mailId, offsetof(Comm, szMailUser), 32, Times(ga, 16),
         Times("\xB0\xA1", 15)},
        {"mail password", "CP949", &Form::mailPassword, offsetof(Comm, szMailPassword), 12,
         "p" + Times(ga, 6), "p" + Times("\xB0\xA1", 5)},
        {"administrator", "CP1252", &Form::adminMail, offsetof(Comm, szAdminMail), 40, Times(e, 3) + "@site",
         "\xE9\xE9\xE9@site"},
        {"report", "CP949", &Form::reportMail, offsetof(Comm, szReportMail), 40, Times(ga, 20),
         Times("\xB0\xA1", 19)},
    };
    struct PageBack {
        // Runs on the early return of a failed ASSERT too, so the page chosen for a case does not
        // stay in force for later tests.
        ~PageBack() { plat::SetAnsiCodePage(""); }
    } pageBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before Check, since the texts are converted there with the page then in force.
        ASSERT_TRUE(plat::SetAnsiCodePage(c.page));
        QuillaSetupForm form = GoodForm();
        form.*c.text = c.typed;
        const corvina::QuillaSetupResult result = Check(form);
        ASSERT_EQ(SetupField::None, result.refused);
        const char* field = reinterpret_cast<const char*>(&result.comm) + c.offset;
        // Takes the full field and not just the text up to its zero, so a stray half character or
        // leftover bytes behind the text would show.
        EXPECT_EQ(std::string(field, c.size), c.held + std::string(c.size - c.held.size(), '\0'));
    }
}

// A missing mail server is the one gap that can be accepted: No refuses the form at that field,
// Yes lets the remaining checks run.
TEST_F(QuillaSetupCheck, BlankMailServerAsksAndNoStops) {
    QuillaSetupForm form = GoodForm();
    form.mailServer = "   ";
    corvina::QuillaSetupResult result = Check(form, false);
    EXPECT_EQ(SetupField::MailServer, result.refused);
    ASSERT_EQ(1u, questions.size());
    // Looks for the words naming the mail server and leaves the rest of the wording free.
    EXPECT_NE(std::string::npos, questions[0].find("메일 서버"));

    // Yes goes on with the checks after it.
    form.mailId = "";
    // The question comes before the mail ID is checked, so this call asks too, although it ends in
    // a refusal.
    result = Check(form, true);
    EXPECT_EQ(SetupField::MailId, result.refused);
    form.mailId = "watch";
    result = Check(form, true);
    EXPECT_EQ(SetupField::None, result.refused);
    // One question for each of the three calls: an earlier Yes is not remembered.
    EXPECT_EQ(3u, questions.size());
}

} // namespace
