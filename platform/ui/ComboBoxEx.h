// The extended combo box: a combo box whose items carry a picture of an image list beside their
// text (the drive selector of the options pages). Items are added with InsertItem and read back
// with GetItem; the rest is the combo box's.
#pragma once

#include "platform/ui/ComboBox.h"

#include <string>

class CImageList;

inline constexpr UINT CBEIF_TEXT = 0x0001;
inline constexpr UINT CBEIF_IMAGE = 0x0002;
inline constexpr UINT CBEIF_SELECTEDIMAGE = 0x0004;
inline constexpr UINT CBEIF_LPARAM = 0x0020;

struct COMBOBOXEXITEM {
    UINT mask = 0;
    INT_PTR iItem = -1; // -1: at the end
    std::string text;
    int iImage = -1;
    int iSelectedImage = -1;
    LPARAM lParam = 0;
};

class CComboBoxEx : public CComboBox {
public:
    // The pictures of the items; answers the list it replaces. The list stays the caller's.
    CImageList* SetImageList(CImageList* images);
    CImageList* GetImageList() const { return m_images; }
    // Adds an item with the parts its mask names; answers its index, -1 on failure.
    int InsertItem(const COMBOBOXEXITEM* item);
    // Fills the parts the mask names of item iItem; false for an index out of range.
    BOOL GetItem(COMBOBOXEXITEM* item) const;
    int DeleteItem(int index) { return DeleteString(static_cast<UINT>(index)); }

private:
    void ShowImage(int index, int image);
    CImageList* m_images = nullptr;
};
