// Test support of the address book's dialogs: a fresh station, a main window double that records
// what the dialogs ask of it (and resolves host names from a table), open site openSlots made from
// plain site records, list files written from entries, and the files read back.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/TreeCtrl.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/connect/windows/SiteTreeOwner.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace site_book_test {

// Entries as the site status monitor expects their bytes: 96 zero bytes, then the fields.
inline CSiteItem Group(const char* name) {
    CSiteItem item;
    std::memset(&item, 0, sizeof item);
    std::strncpy(item.SiteInfo.szSiteName, name, sizeof item.SiteInfo.szSiteName - 1);
    item.nKind = CSiteItem::kGroup;
    return item;
}
inline CSiteItem Site(const char* id, const char* name, const char* address, uint16_t port = 8080,
                      uint16_t password = 0) {
    CSiteItem item;
    std::memset(&item, 0, sizeof item);
    item.SiteInfo.wPort = port;
    item.SiteInfo.wPassword = password;
    std::strncpy(item.SiteInfo.szAddress, address, sizeof item.SiteInfo.szAddress - 1);
    std::strncpy(item.SiteInfo.szSiteID, id, sizeof item.SiteInfo.szSiteID - 1);
    std::strncpy(item.SiteInfo.szSiteName, name, sizeof item.SiteInfo.szSiteName - 1);
    item.nKind = CSiteItem::kSite;
    return item;
}
inline std::string Bytes(const std::vector<CSiteItem>& entries) {
    return std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(CSiteItem));
}
inline std::string SiteInfoBytes(const std::vector<CSiteItem>& entries) {
    std::string bytes;
    for (const CSiteItem& e : entries)
        if (e.nKind == CSiteItem::kSite)
            bytes.append(reinterpret_cast<const char*>(&e.SiteInfo), sizeof e.SiteInfo);
    return bytes;
}
inline std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// The main window as the dialogs see it.
class OwnerDouble : public CSiteTreeOwner {
public:
    void SetSiteTreeDlg(CSiteTreeDlg* dlg) override {
        registrations.push_back(dlg);
        open = dlg;
    }
    CSiteTreeDlg* GetSiteTreeDlg() override { return open; }
    int LoadSiteList() override {
        ++siteListLoads;
        return 0;
    }
    void RedrawSiteListView() override { ++siteListRedraws; }
    void LoadQtxSiteIds() override { ++qtxLoads; }
    std::string ResolveHostToIp(std::string_view address) override {
        auto it = hosts.find(std::string(address));
        return it == hosts.end() ? std::string(address) : it->second;
    }

    CSiteTreeDlg* open = nullptr;
    std::vector<CSiteTreeDlg*> registrations;
    int siteListLoads = 0;
    int siteListRedraws = 0;
    int qtxLoads = 0;
    std::map<std::string, std::string> hosts;
};

class SiteBookTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_pSiteTreeOwner = &owner;
        // A station's data folder is there from its installation on.
        std::filesystem::create_directories(station.Root() / "data");
    }
    void TearDown() override {
        g_pSiteTreeOwner = nullptr;
        UiTest::TearDown();
    }

    // Opens a site slot whose record holds the address and the site ID; the top slot moves to it.
    CSiteSetupStore& OpenSlot(const char* address, const char* siteId) {
        auto store = std::make_unique<CSiteSetupStore>();
        store->m_pSiteInfo = std::make_unique<CSiteInfo>();
        std::memset(store->m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
        std::strncpy(store->m_pSiteInfo->szAddress, address, sizeof store->m_pSiteInfo->szAddress - 1);
        std::strncpy(store->m_pSiteInfo->szSiteID, siteId, sizeof store->m_pSiteInfo->szSiteID - 1);
        const int slot = static_cast<int>(openSlots.size());
        contexts.SetStore(slot, store.get()).SetTop(slot);
        openSlots.push_back(std::move(store));
        return *openSlots.back();
    }

    std::filesystem::path ListPath(int kind) const {
        return station.Root() / "data" /
               (kind == CSiteListFile::kDialList ? "PSiteCInfo.dat" : "LSiteCInfo.dat");
    }
    void WriteList(int kind, const std::vector<CSiteItem>& entries) {
        station.WriteFile(ListPath(kind).lexically_relative(station.Root()), Bytes(entries));
    }
    std::string ListBytes(int kind) const { return testing_support::TempStation::ReadFile(ListPath(kind)); }
    std::string SiteInfoFile() const {
        return testing_support::TempStation::ReadFile(
            LocalFilePath(GetAppDirectory() + "\\Data\\SiteInfo.dat"));
    }
    std::filesystem::path AutoLinkPath() const { return station.Root() / "data" / "autolink.dat"; }
    // The section's value in autolink.dat; "<none>" when the section is missing.
    std::string AutoLink(const std::string& section, const char* key) const {
        CIniStore store;
        store.SetPath(AutoLinkPath().string());
        if (!store.ReadFile() || store.FindSection(section) < 0)
            return "<none>";
        return store.GetValue(section, key);
    }
    void WriteAutoLink(const std::string& section, const char* user) {
        CIniStore store;
        store.SetPath(AutoLinkPath().string());
        store.ReadFile();
        store.SetValue(section, "autolink", "1", true);
        store.SetValue(section, "name", user, true);
        store.SetValue(section, "pwd", "Secret", true);
        store.SetValue(section, "sndfile", "", true);
        store.SetValue(section, "duration", "7", true);
        ASSERT_TRUE(store.WriteFile());
    }

    testing_support::TempStation station;
    OwnerDouble owner;
    std::vector<std::unique_ptr<CSiteSetupStore>> openSlots;
    session_test::ScopedSiteContexts contexts; // the slots OpenSlot fills, given back
};

// The control of a dialog by id, as its class.
template <class T> T& Control(CWnd& dlg, int id) {
    T* control = dynamic_cast<T*>(dlg.GetDlgItem(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return *control;
}

// The tree's items in display order: each root's text, then its children's texts indented by two
// blanks, each with its item data.
inline std::vector<std::pair<std::string, intptr_t>> TreeItems(CTreeCtrl& tree) {
    std::vector<std::pair<std::string, intptr_t>> items;
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
        items.emplace_back(tree.GetItemText(root), static_cast<intptr_t>(tree.GetItemData(root)));
        for (HTREEITEM child = tree.GetChildItem(root); child; child = tree.GetNextSiblingItem(child))
            items.emplace_back("  " + tree.GetItemText(child),
                               static_cast<intptr_t>(tree.GetItemData(child)));
    }
    return items;
}

// Clicks the item with the text (a root, or a child of any root) as a user would; false when the
// tree has no such item or it cannot be seen.
inline bool ClickTreeItem(CTreeCtrl& tree, const std::string& text) {
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
        HTREEITEM found = tree.GetItemText(root) == text ? root : nullptr;
        for (HTREEITEM child = tree.GetChildItem(root); child && !found;
             child = tree.GetNextSiblingItem(child))
            if (tree.GetItemText(child) == text)
                found = child;
        if (!found)
            continue;
        tree.EnsureVisible(found);
        CRect rect;
        if (!tree.GetItemRect(found, &rect, TRUE))
            return false;
        testing_ui::Click(tree, rect.CenterPoint());
        return tree.GetSelectedItem() == found;
    }
    return false;
}

// Picks the combo box item with the text; false when there is none.
inline bool PickComboItem(CComboBox& combo, const std::string& text) {
    for (int i = 0; i < combo.GetCount(); ++i) {
        std::string item;
        combo.GetLBText(i, item);
        if (item == text)
            return combo.SetCurSel(i) == i;
    }
    return false;
}

} // namespace site_book_test
