/*
 * Gives combo box items a picture. The picture's index is stored with the item and its icon is
 * made from the image list at that moment, so the list has to be set before items are inserted.
 * Text and item data go through the base class.
 */
#include "platform/ui/ComboBoxEx.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/UiThread.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

namespace {

// Where an item keeps its picture's index, beside the item data of the combo box.
constexpr int kImageRole = Qt::UserRole + 7;

} // namespace

CImageList* CComboBoxEx::SetImageList(CImageList* images) {
    CImageList* old = m_images;
    m_images = images;
    return old;
}

void CComboBoxEx::ShowImage(int index, int image) {
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    if (!combo)
        return;
    // Stored even when no icon can be made, so that GetItem reads back the same number.
    combo->setItemData(index, image, kImageRole);
    if (m_images && image >= 0 && image < m_images->GetImageCount()) {
        const CSize size = m_images->GetImageSize();
        combo->setIconSize(QSize(size.cx, size.cy));
        combo->setItemIcon(index, QIcon(QPixmap::fromImage(m_images->Image(image))));
    } else {
        combo->setItemIcon(index, QIcon());
    }
}

int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* item) {
    if (!item)
        return -1;
    return ui::OnUiThread([&]() -> int {
        // The returned place is used from here on, since iItem may be -1 or beyond the end.
        const int at =
            InsertString(static_cast<int>(item->iItem), (item->mask & CBEIF_TEXT) ? item->text.c_str() : "");
        if (at < 0)
            return -1;
        if (item->mask & CBEIF_LPARAM)
            SetItemData(at, static_cast<uintptr_t>(item->lParam));
        // An item without CBEIF_IMAGE stores -1 and gets an empty icon.
        ShowImage(at, (item->mask & CBEIF_IMAGE) ? item->iImage : -1);
        return at;
    });
}

BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* item) const {
    if (!item)
        return FALSE;
    return ui::OnUiThread([&]() -> BOOL {
        const int index = static_cast<int>(item->iItem);
        if (index < 0 || index >= GetCount())
            return FALSE;
        if (item->mask & CBEIF_TEXT)
            GetLBText(index, item->text);
        if (item->mask & CBEIF_LPARAM)
            item->lParam = static_cast<LPARAM>(GetItemData(index));
        auto* combo = qobject_cast<QComboBox*>(GetWidget());
        const QVariant image = combo ? combo->itemData(index, kImageRole) : QVariant();
        if (item->mask & CBEIF_IMAGE)
            item->iImage = image.isValid() ? image.toInt() : -1;
        // One picture is kept per item, so the selected image reads the same as the normal one.
        if (item->mask & CBEIF_SELECTEDIMAGE)
            item->iSelectedImage = image.isValid() ? image.toInt() : -1;
        return TRUE;
    });
}
