// A station for the monitor's window tests: a fresh station root whose client has converted its
// site lists, a LAN site list with one group and two sites, and the frame made on demand.
#pragma once

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/TreeCtrl.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/CorvinaDoc.h"
#include "programs/statusmonitor/window/CorvinaPane.h"
#include "programs/statusmonitor/window/MainFrame.h"
#include "programs/statusmonitor/window/TestTree.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <string>
#include <vector>

namespace corvina_test {

inline CSiteItem Item(int32_t kind, const char* id, const char* name, const char* address = "") {
    CSiteItem item{};
    item.nKind = kind;
    item.SiteInfo.wPort = 8080;
    osprane::WriteField(item.SiteInfo.szSiteID, id);
    osprane::WriteField(item.SiteInfo.szSiteName, name);
    osprane::WriteField(item.SiteInfo.szAddress, address);
    return item;
}

template <class T> std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

class MonitorTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        corvina::UseCorvinaStringTables();
        int32_t converted = 1;
        station.WriteFile("data/cflist.dat", Bytes(converted));
        std::string list;
        for (const CSiteItem& item :
             {Item(0, "", "North"), Item(1, "N1", "Gate", "127.0.0.1"), Item(1, "N2", "Yard", "127.0.0.1")})
            list += Bytes(item);
        station.WriteFile("data/LSiteCInfo.dat", list);
    }
    void TearDown() override {
        if (frame && CWnd::FromHandle(frameHwnd))
            frame->DestroyWindow();
        UiTest::TearDown();
    }
    // Makes the frame as the program does; false when it closed itself.
    bool MakeFrame(bool directConnect = false) {
        frame = new CMainFrame(directConnect);
        if (!frame->CreateMonitor(&document)) {
            frame = nullptr;
            return false;
        }
        frameHwnd = frame->m_hWnd;
        frame->InitialUpdateFrame(&document, TRUE);
        testing_ui::ProcessEvents();
        return true;
    }
    // The texts of the tree's items, depth first, children indented by two blanks.
    std::vector<std::string> TreeTexts() {
        std::vector<std::string> texts;
        CTreeCtrl& tree = frame->SiteTree()->GetTreeCtrl();
        for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) {
            texts.push_back(tree.GetItemText(top));
            for (HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child))
                texts.push_back("  " + tree.GetItemText(child));
        }
        return texts;
    }
    bool CommandEnabled(UINT id) {
        CCmdUI state;
        state.m_nID = id;
        frame->UpdateCommandUI(&state);
        return state.m_bEnabled;
    }

    testing_support::TempStation station;
    CCorvinaDoc document;
    CMainFrame* frame = nullptr;
    HWND frameHwnd = nullptr;
};

} // namespace corvina_test
