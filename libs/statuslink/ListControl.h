// A report list control as the alarm list drives it: columns, rows with an image, texts and a
// number of the owner's, the selection and the colours. The program's window layer supplies the
// real control behind this.
#pragma once

#include <cstdint>
#include <string>

namespace osprane {

class ListControl {
public:
    virtual ~ListControl() = default;
    // Whether the window behind is a list control at all.
    virtual bool IsListControl() const { return true; }
    virtual void ModifyStyle(uint32_t remove, uint32_t add) = 0;
    virtual void SetExtendedStyle(uint32_t exStyle) = 0;
    virtual int InsertColumn(int column, const std::string& heading, int format, int width) = 0;
    // Inserts a row at the index with the text of its first column and its image; answers its index
    // or -1.
    virtual int InsertItem(int item, const std::string& text, int image) = 0;
    virtual bool SetItemText(int item, int subItem, const std::string& text) = 0;
    virtual bool SetItemData(int item, intptr_t data) = 0;
    virtual intptr_t GetItemData(int item) const = 0;
    virtual bool DeleteItem(int item) = 0;
    virtual bool DeleteAllItems() = 0;
    virtual int GetItemCount() const = 0;
    // The first selected row, -1 when none is.
    virtual int GetFirstSelected() const = 0;
    virtual void SetHotItem(int item) = 0;
    // Colours as 0x00BBGGRR.
    virtual void SetBkColor(uint32_t colour) = 0;
    virtual void SetTextBkColor(uint32_t colour) = 0;
};

} // namespace osprane
