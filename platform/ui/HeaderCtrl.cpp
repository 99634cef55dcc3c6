/*
 * Both queries are messages the control sends to itself; the casts are needed because SendMessage
 * is not const.
 */
#include "platform/ui/HeaderCtrl.h"

int CHeaderCtrl::GetItemCount() const {
    return static_cast<int>(const_cast<CHeaderCtrl*>(this)->SendMessage(HDM_GETITEMCOUNT));
}

BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(const_cast<CHeaderCtrl*>(this)->SendMessage(
        HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
