/*
 * Fills a list control with alarm rows: an image chosen by event type, three texts and a number
 * the caller attaches. SetListCtrl has to come first, then SetDefaultColumn once per list, since
 * each call inserts four columns and InsertItem writes its texts into columns 1 to 3. Rows are
 * inserted at position 0, so positions shift as alarms arrive and the attached number is the
 * lasting way to identify a row.
 */
#include "libs/statuslink/EmergencyListManager.h"

#include "libs/statuslink/ResultCodes.h"

using namespace osprane;

namespace {

struct KindImage {
    int type;
    int image;
};

constexpr KindImage kImages[] = {
    {5, CEmergencyListManager::kImageMotion},    {1, CEmergencyListManager::kImageSensor},
    {2, CEmergencyListManager::kImageVideoLoss}, {16, CEmergencyListManager::kImageStatus16},
    {17, CEmergencyListManager::kImageStatus17},
};

constexpr uint32_t kShowSelAlways = 0x0008;
constexpr uint32_t kAutoArrange = 0x0100;
// Extended styles are a separate set of bits, so the 0x0100 in this value is flat scroll, not the
// auto-arrange bit above.
constexpr uint32_t kFullRowSelectFlatScroll = 0x0120;
constexpr int kLeft = 0;

struct Column {
    int caption; // -1: no caption
    int width;
};
// Column 0 has no caption and holds just the image; the others take captions 0 to 2.
constexpr Column kColumns[] = {{-1, 32}, {0, 120}, {1, 200}, {2, 130}};

} // namespace

// A type without an entry, such as 3, gives -1, and InsertItem still adds its row with that value.
int CEmergencyListManager::ImageOf(int type) {
    for (const KindImage& entry : kImages)
        if (entry.type == type)
            return entry.image;
    return -1;
}

// A refused list leaves the one set before in use.
int CEmergencyListManager::SetListCtrl(ListControl* list) {
    if (!list)
        return kNullObject;
    if (!list->IsListControl())
        return kNotListControl;
    m_pList = list;
    return kOk;
}

int CEmergencyListManager::SetDefaultColumn(const std::array<std::string, 3>* captions) {
    // Kept even when no list is attached yet, so a later call with null uses these captions.
    if (captions)
        m_captions = *captions;
    if (!m_pList)
        return kNullObject;
    m_pList->ModifyStyle(0, kShowSelAlways | kAutoArrange);
    m_pList->SetExtendedStyle(kFullRowSelectFlatScroll);
    int index = 0;
    for (const Column& column : kColumns) {
        const std::string heading = column.caption < 0 ? std::string() : m_captions[column.caption];
        m_pList->InsertColumn(index++, heading, kLeft, column.width);
    }
    m_pList->SetBkColor(kBackground);
    m_pList->SetTextBkColor(kTextBackground);
    return kOk;
}

int CEmergencyListManager::InsertItem(int type, const std::string& text1, const std::string& text2,
                                      const std::string& text3, int data) {
    if (!m_pList)
        return kNullObject;
    // The returned row is used below instead of 0, in case the list places the item elsewhere.
    const int row = m_pList->InsertItem(0, "", ImageOf(type));
    if (row < 0)
        return kOk;
    m_pList->SetItemText(row, 1, text1);
    m_pList->SetItemText(row, 2, text2);
    m_pList->SetItemText(row, 3, text3);
    m_pList->SetItemData(row, data);
    m_pList->SetHotItem(row);
    return kOk;
}

int CEmergencyListManager::RemoveAllItems() {
    return m_pList ? (m_pList->DeleteAllItems() ? 1 : 0) : 0;
}

// Takes a list position, which is not what GetSelectedItemIdx returns.
int CEmergencyListManager::RemoveAt(int row) {
    return m_pList ? (m_pList->DeleteItem(row) ? 1 : 0) : 0;
}

int CEmergencyListManager::GetSelectedItemIdx() const {
    if (!m_pList)
        return -1;
    const int row = m_pList->GetFirstSelected();
    // Gives the attached number: a selected row 0 inserted with data 42 yields 42.
    return row < 0 ? -1 : static_cast<int>(m_pList->GetItemData(row));
}

int CEmergencyListManager::GetItemCount() const {
    return m_pList ? m_pList->GetItemCount() : -1;
}

void CEmergencyListManager::SetBkColor(uint32_t colour) {
    if (m_pList)
        m_pList->SetBkColor(colour);
}
