// The sequence of an on-demand check: the sites picked, visited one after the other over a link of
// their own, each asked for the states chosen for it (camera, then control, then record). A site
// that does not answer within the answer limit, or whose link closes, fails and the run goes on.
// The run decides; its dialog connects, asks and shows.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <cstdint>
#include <vector>

namespace corvina {

// What the run asks a site next.
enum class CheckAsk { Camera, Control, Record, Nothing };

class CheckRun {
public:
    // How long a site may keep the run waiting for its next answer, as the automatic check allows.
    static constexpr uint32_t kAnswerLimitMs = 60000;
    // The pause between one site and the next.
    static constexpr uint32_t kPauseMs = 2000;

    explicit CheckRun(std::vector<CSiteCheckItem>* items) : m_items(items) {}

    // The record of the next site, its check time set; null when every site has been visited.
    CSiteCheckItem* StartNext(int32_t now);
    CSiteCheckItem* Current() const { return m_current; }
    // The index of the current site, -1 before the first.
    int CurrentIndex() const { return m_next - 1; }
    bool Finished() const;

    // The link is up: the first state to ask; Nothing (a site with nothing to ask) has succeeded.
    CheckAsk OnConnected();
    // A state arrived: it is copied into the record; the next state to ask, Nothing when the site
    // is done (its result flag then set).
    CheckAsk OnCameraStates(const int32_t* states, int count);
    CheckAsk OnControlStates(const int32_t* states, int count);
    CheckAsk OnRecordState(const REC_STATUS& status);
    // The connect failed, the link closed, or the answer limit passed: the site has failed.
    void OnFailure();
    // Cancel: the current site fails and no further site starts.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }

private:
    static CheckAsk After(const CSiteCheckItem& item, CheckAsk done);
    CheckAsk Done();

    std::vector<CSiteCheckItem>* m_items;
    CSiteCheckItem* m_current = nullptr;
    size_t m_next = 0;
    bool m_cancelled = false;
};

// The texts of a check result: a camera state ("On", "Loss", "Off", "-"), a control state ("On",
// "Off", "None", "-"), empty for any other value.
const char* CameraStateText(int32_t state);
const char* ControlStateText(int32_t state);

} // namespace corvina
