// Helpers of the emergency tests: alarm records, a client's site list, a list control that records
// its rows, and a station end that speaks the push byte by byte: the site end of one push
// connection, a station that takes such connections, and the records a connection brought.
#pragma once

#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/EmergencyProtocol.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/ListControl.h"
#include "libs/statuslink/SiteRecords.h"
#include "libs/statuslink/tests/RawPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace statuslink_test {

inline CEmergencyInfo Alarm(int type, const char* siteId, int channel = 1, int32_t time = 1600000000) {
    CEmergencyInfo record;
    std::memset(&record, 0, sizeof record);
    record.nEventType = type;
    record.tEventTime = time;
    osprane::WriteField(record.szSiteID, siteId);
    osprane::WriteField(record.szAddress, "10.0.0.7");
    record.wPassword = 1234;
    osprane::WriteField(record.szSiteName, std::string("Site ") + siteId);
    osprane::WriteField(record.szComment, "Sensor On #" + std::to_string(channel) + ".");
    for (int i = 0; i < 16; ++i)
        record.nCameraState[i] = i == channel - 1 ? 2 : 1;
    return record;
}

// The bytes of a client's LAN site list (LSiteCInfo.dat): a group, then a site at each address.
inline std::string LanSiteList(const std::vector<std::string>& addresses) {
    std::vector<CSiteItem> items(1);
    std::memset(items.data(), 0, sizeof(CSiteItem));
    osprane::WriteField(items[0].SiteInfo.szSiteName, "Group");
    for (const std::string& address : addresses) {
        CSiteItem item;
        std::memset(&item, 0, sizeof item);
        item.nKind = CSiteItem::kSite;
        osprane::WriteField(item.SiteInfo.szAddress, address);
        osprane::WriteField(item.SiteInfo.szSiteID, "S" + std::to_string(items.size()));
        items.push_back(item);
    }
    return std::string(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(CSiteItem));
}

struct Row {
    int image;
    std::string texts[4];
    intptr_t data = 0;
};

// A list control that keeps its rows in memory.
class FakeList : public osprane::ListControl {
public:
    bool IsListControl() const override { return isList; }
    void ModifyStyle(uint32_t, uint32_t add) override { style |= add; }
    void SetExtendedStyle(uint32_t exStyle) override { extendedStyle = exStyle; }
    int InsertColumn(int, const std::string& heading, int, int width) override {
        columns.push_back({heading, width});
        return static_cast<int>(columns.size()) - 1;
    }
    int InsertItem(int item, const std::string& text, int image) override {
        if (item < 0 || item > static_cast<int>(rows.size()))
            return -1;
        Row row;
        row.image = image;
        row.texts[0] = text;
        rows.insert(rows.begin() + item, row);
        return item;
    }
    bool SetItemText(int item, int subItem, const std::string& text) override {
        if (!Valid(item) || subItem < 0 || subItem > 3)
            return false;
        rows[static_cast<size_t>(item)].texts[subItem] = text;
        return true;
    }
    bool SetItemData(int item, intptr_t data) override {
        if (!Valid(item))
            return false;
        rows[static_cast<size_t>(item)].data = data;
        return true;
    }
    intptr_t GetItemData(int item) const override {
        return Valid(item) ? rows[static_cast<size_t>(item)].data : 0;
    }
    bool DeleteItem(int item) override {
        if (!Valid(item))
            return false;
        rows.erase(rows.begin() + item);
        return true;
    }
    bool DeleteAllItems() override {
        rows.clear();
        return true;
    }
    int GetItemCount() const override { return static_cast<int>(rows.size()); }
    int GetFirstSelected() const override { return selected; }
    void SetHotItem(int item) override { hot = item; }
    void SetBkColor(uint32_t colour) override { background = colour; }
    void SetTextBkColor(uint32_t colour) override { textBackground = colour; }

    bool Valid(int item) const { return item >= 0 && item < static_cast<int>(rows.size()); }
    std::vector<Row> rows;
    std::vector<std::pair<std::string, int>> columns;
    uint32_t style = 0, extendedStyle = 0, background = 0, textBackground = 0;
    int selected = -1;
    int hot = -1;
    bool isList = true;
};

// The site end of one push connection.
class PushingSite : public RawPeer {
public:
    bool Push(const CEmergencyInfo& record) { return Send(osprane::EMG_PUSH, &record, sizeof record); }
    // The station's answer to the last push (0 when none came).
    int Answer(uint32_t ms = 3000) {
        const std::optional<osprane::ReadPacket> packet = Next(ms);
        return packet ? packet->header.byCommand : 0;
    }
};

// A station that takes push connections and reads them packet by packet.
class RawStation {
public:
    RawStation() { EXPECT_EQ(m_listener.Listen("127.0.0.1", 0), plat::net::kNetOk); }
    uint16_t Port() const { return m_listener.Port(); }
    // The next connection, keeping the test thread's messages flowing meanwhile.
    std::unique_ptr<PushingSite> Accept(uint32_t ms = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            plat::net::TcpSocket socket;
            if (m_listener.Accept(socket, 20) == plat::net::kNetOk) {
                auto peer = std::make_unique<PushingSite>();
                peer->Socket() = std::move(socket);
                return peer;
            }
            osprane::PumpMessages(5);
        }
        return nullptr;
    }
    void Close() { m_listener.Close(); }

private:
    plat::net::TcpListener m_listener;
};

// What a site pushed on one connection up to its EMG_CLOSE, each push accepted: the records (none
// for a packet that is no push), and whether the close came.
struct Pushes {
    std::vector<std::optional<CEmergencyInfo>> records;
    bool closed = false;
};

inline Pushes ReadRecords(PushingSite& station) {
    Pushes pushes;
    for (int i = 0; i < 100; ++i) {
        const std::optional<osprane::ReadPacket> packet = station.Next();
        if (!packet)
            break;
        if (packet->header.byCommand == osprane::EMG_CLOSE) {
            pushes.closed = true;
            break;
        }
        if (packet->header.byCommand != osprane::EMG_PUSH || packet->body.size() != sizeof(CEmergencyInfo)) {
            pushes.records.emplace_back();
            continue;
        }
        CEmergencyInfo record;
        std::memcpy(&record, packet->body.data(), sizeof record);
        pushes.records.emplace_back(record);
        station.Send(osprane::EMG_ACCEPTED);
    }
    return pushes;
}

} // namespace statuslink_test
