// The IP-address control: four bytes in and out (as bytes and as one number), blank fields, the
// dotted text, typing that moves from field to field, and fields that never take more than their
// range (256 becomes 255).
#include "platform/ui/Dialog.h"
#include "platform/ui/IPAddressCtrl.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

namespace {

constexpr int kAddressId = 1138;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::IPAddress, kAddressId, 10, 10, 100, 14, "", WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE},
};
constexpr ui::DlgTemplate kTemplate{1016, 0, 0, 160, 60, "media", WS_POPUP | WS_VISIBLE, nullptr, 0, kItems};

class MediaDlg : public CDialog {
public:
    MediaDlg() : CDialog(kTemplate) {
        MapNotify(IPN_FIELDCHANGED, kAddressId, [this](NMHDR* h, LRESULT*) {
            auto* nm = reinterpret_cast<NMIPADDRESS*>(h);
            fieldsLeft.push_back({nm->iField, nm->iValue});
            if (nm->iField == 3 && nm->iValue == 0)
                nm->iValue = 1; // the parent may put another number in
        });
        MapControl(EN_CHANGE, kAddressId, [this] { ++changes; });
    }
    std::vector<std::pair<int, int>> fieldsLeft;
    int changes = 0;
};

class IPAddressTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dlg.Create());
        address = dynamic_cast<CIPAddressCtrl*>(dlg.GetDlgItem(kAddressId));
        ASSERT_NE(address, nullptr) << "the template's control kind makes an address control";
        // Keys go to the field with the focus, in the active window.
        dlg.GetWidget()->activateWindow();
        testing_ui::ProcessEvents();
    }
    // Types into the field that has the focus, as the keyboard would.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            const int key = *c == '.' ? Qt::Key_Period : Qt::Key_0 + (*c - '0');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(*c)));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(*c)));
            QCoreApplication::sendEvent(target, &release);
        }
    }
    std::vector<int> Fields() {
        BYTE f[4];
        address->GetAddress(f[0], f[1], f[2], f[3]);
        return {f[0], f[1], f[2], f[3]};
    }
    MediaDlg dlg;
    CIPAddressCtrl* address = nullptr;
};

TEST_F(IPAddressTest, AddressesGoInAndOutAsBytesAndAsANumber) {
    EXPECT_TRUE(address->IsBlank());
    DWORD value = 0xFFFFFFFF;
    EXPECT_EQ(address->GetAddress(value), 0);
    EXPECT_EQ(value, 0u);

    address->SetAddress(192, 168, 0, 1);
    EXPECT_FALSE(address->IsBlank());
    EXPECT_EQ(address->GetAddress(value), 4);
    EXPECT_EQ(value, MAKEIPADDRESS(192, 168, 0, 1));
    EXPECT_EQ(value, 0xC0A80001u) << "the first field is the top byte";
    EXPECT_EQ(address->GetWindowText(), "192.168.0.1");

    address->SetAddress(MAKEIPADDRESS(10, 20, 30, 255));
    EXPECT_EQ(Fields(), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_EQ(FIRST_IPADDRESS(value), 192);
    EXPECT_EQ(FOURTH_IPADDRESS(value), 1);

    address->ClearAddress();
    EXPECT_TRUE(address->IsBlank());
    EXPECT_EQ(address->GetWindowText(), "...");
}

TEST_F(IPAddressTest, TypingMovesFromFieldToFieldAndAFieldRefuses256) {
    address->SetFieldFocus(0);
    Type("192.168.1.256");
    EXPECT_EQ(Fields(), (std::vector<int>{192, 168, 1, 255})) << "256 is refused: the field keeps its top";
    EXPECT_EQ(address->GetWindowText(), "192.168.1.255");
    EXPECT_GT(dlg.changes, 0) << "typing tells the parent";

    // A dot in a blank field stays where it is; two digits and a dot move on.
    address->ClearAddress();
    address->SetFieldFocus(0);
    Type(".10.9");
    DWORD value = 0;
    EXPECT_EQ(address->GetAddress(value), 2) << "two fields filled, two blank";
    EXPECT_EQ(value, MAKEIPADDRESS(10, 9, 0, 0));
}

TEST_F(IPAddressTest, RangesBoundTheFieldsAndTheParentHearsOfFieldsLeft) {
    address->SetFieldRange(0, 1, 223);
    address->SetFieldFocus(0);
    Type("250");
    EXPECT_EQ(Fields()[0], 223) << "the field's own top";
    Type("0");
    ASSERT_FALSE(dlg.fieldsLeft.empty()) << "leaving the first field tells the parent";
    EXPECT_EQ(dlg.fieldsLeft.front(), (std::pair<int, int>{0, 223}));

    address->ClearAddress();
    address->SetFieldFocus(0);
    Type("0");
    address->SetFieldFocus(1);
    EXPECT_EQ(Fields()[0], 1) << "a number below the range becomes its bottom when the field is left";

    // The parent's answer goes into the field.
    address->SetFieldFocus(3);
    Type("0");
    address->SetFieldFocus(0);
    EXPECT_EQ(Fields()[3], 1);
}

} // namespace
