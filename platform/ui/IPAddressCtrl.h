// The IP-address control: four fields of 0 to 255 (each within its own range), typed in turn; a
// field never holds more than its range allows (a larger number becomes the range's top). Reports
// to the parent: EN_CHANGE when a field is typed in, IPN_FIELDCHANGED when a field is left changed.
#pragma once

#include "platform/ui/Wnd.h"

inline constexpr UINT IPM_CLEARADDRESS = WM_USER + 100;
inline constexpr UINT IPM_SETADDRESS = WM_USER + 101; // lparam: the address
inline constexpr UINT IPM_GETADDRESS = WM_USER + 102; // lparam: DWORD*; answers the fields filled
inline constexpr UINT IPM_SETRANGE = WM_USER + 103;   // wparam: field, lparam: MAKEIPRANGE
inline constexpr UINT IPM_SETFOCUS = WM_USER + 104;   // wparam: field
inline constexpr UINT IPM_ISBLANK = WM_USER + 105;
inline constexpr UINT IPN_FIELDCHANGED = static_cast<UINT>(-860);

// The first field is the address's top byte.
constexpr DWORD MAKEIPADDRESS(unsigned b1, unsigned b2, unsigned b3, unsigned b4) {
    return static_cast<DWORD>(((b1 & 0xFF) << 24) | ((b2 & 0xFF) << 16) | ((b3 & 0xFF) << 8) | (b4 & 0xFF));
}
constexpr BYTE FIRST_IPADDRESS(DWORD x) {
    return static_cast<BYTE>((x >> 24) & 0xFF);
}
constexpr BYTE SECOND_IPADDRESS(DWORD x) {
    return static_cast<BYTE>((x >> 16) & 0xFF);
}
constexpr BYTE THIRD_IPADDRESS(DWORD x) {
    return static_cast<BYTE>((x >> 8) & 0xFF);
}
constexpr BYTE FOURTH_IPADDRESS(DWORD x) {
    return static_cast<BYTE>(x & 0xFF);
}
constexpr LPARAM MAKEIPRANGE(unsigned low, unsigned high) {
    return static_cast<LPARAM>(((high & 0xFF) << 8) | (low & 0xFF));
}

// A field left by the user: iValue is its number (-1 blank); the parent may change it.
struct NMIPADDRESS {
    NMHDR hdr;
    int iField;
    int iValue;
};

class CIPAddressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL IsBlank() const;
    void ClearAddress();
    // Answer the number of fields that are not blank; blank fields read as 0.
    int GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const;
    int GetAddress(DWORD& address) const;
    void SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3);
    void SetAddress(DWORD address);
    void SetFieldFocus(WORD field);
    void SetFieldRange(int field, BYTE low, BYTE high);

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
