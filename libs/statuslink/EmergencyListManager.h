// The alarm list: shows the emergency log in a list control, newest first, one row per alarm with
// the image of its kind, three captioned columns and the alarm's index in the log as row data.
#pragma once

#include "libs/statuslink/ListControl.h"
#include "libs/statuslink/SiteRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CEmergencyListManager {
public:
    // Row images by alarm kind (16 and 17 are the owner's own status lines).
    static constexpr int kImageMotion = 0;
    static constexpr int kImageSensor = 1;
    static constexpr int kImageVideoLoss = 2;
    static constexpr int kImageStatus16 = 3;
    static constexpr int kImageStatus17 = 4;
    // The colours of the list, as 0x00BBGGRR.
    static constexpr uint32_t kBackground = 0xDEDEDE;
    static constexpr uint32_t kTextBackground = 0xC8C8C8;

    CEmergencyListManager() = default;
    virtual ~CEmergencyListManager() = default;

    // 109 for null, 200 for a control that is no list control, else 0.
    int SetListCtrl(osprane::ListControl* list);
    // Keeps the three captions (null keeps none) and lays the list out: an empty image column of 32
    // pixels, then the captions at 120, 200 and 130 pixels. 109 without a list control.
    int SetDefaultColumn(const std::array<std::string, 3>* captions);
    // A row at the top with the kind's image, the three texts and the row data, made the hot item.
    // 109 without a list control.
    int InsertItem(int type, const std::string& text1, const std::string& text2, const std::string& text3,
                   int data);
    // 0 without a list control, else the control's result (1 done).
    int RemoveAllItems();
    int RemoveAt(int row);
    // The row data of the first selected row; -1 without a list control or a selection.
    int GetSelectedItemIdx() const;
    // -1 without a list control.
    int GetItemCount() const;
    void SetBkColor(uint32_t colour);
    // Always null: the site of a row comes from the listener's log.
    std::unique_ptr<CSiteInfo> GetSelectedSiteInfo() const { return nullptr; }
    int RemoveColumn() { return 0; }
    // The image of an alarm kind; -1 for a kind without one.
    static int ImageOf(int type);

private:
    std::array<std::string, 3> m_captions;
    osprane::ListControl* m_pList = nullptr;
};
