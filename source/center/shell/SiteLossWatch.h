// The main window's site-loss part: what it keeps of the sites that end on their own. The sessions
// hand their closed control links to its queue from their own threads; the window's handler takes
// them on its thread, one run at a time, and a run that comes while a connection is being made is
// put off with its reason. It also keeps each slot's alive time, which the sites' notices refresh
// and the liveness check reads, and tells what a close reason means for the operator.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class CSiteLossWatch {
public:
    static constexpr int kEntries = 16; // the queue's slots: one per site session
    static constexpr int kSlots = 16;   // the site slots whose alive times are kept
    // A site that sends alive notices and stays silent longer than this is dropped.
    static constexpr int64_t kSilentSecs = 20;

    CSiteLossWatch();

    // --- the closed-session queue (any thread) ---
    // Stores the control link's socket in a free slot; only a stored entry is counted. Answers
    // the count before.
    int Queue(int32_t socket);
    // Takes the first stored entry; answers the count before (0: nothing was taken).
    int Take(int32_t& socket);
    // Empties the queue (the window's start).
    void Clear();
    int Pending() const;
    int32_t Entry(int index) const; // -1 for a free slot or an index out of range

    // --- alive times (any thread), in seconds of the wall clock ---
    void SetAlive(int slot, int64_t secs);
    void SetAllAlive(int64_t secs);
    // True when the slot has been silent for more than kSilentSecs at nowSecs.
    bool IsSilent(int slot, int64_t nowSecs) const;
    // The alive time goes with a site whose slot moves down.
    void MoveSlot(int from, int to);

    // --- the handler's runs (the window's thread) ---
    // Starts a run; false when one is on (a run that comes in through a wait of the running one
    // leaves the queue to it).
    bool BeginRun();
    void EndRun();
    bool IsRunning() const { return m_bRunning; }
    // A run put off while a connection is being made, with its reason; taken once it has ended.
    void Defer(intptr_t reason) { m_deferred.push_back(reason); }
    std::vector<intptr_t> TakeDeferred();

    // --- what a close reason means ---
    // The account reasons -1, -2, -3 (refused, deleted, active time over) tell the operator with
    // their own texts; 0 is a lost link, told by the client variant's text; any other reason is a
    // close the window makes itself and is not told.
    enum class Account { None, Refused, Deleted, TimeOver };
    struct Reason {
        Account account = Account::None;
        bool told = false;      // the operator is told (the reason, mapped, is 0)
        bool userFirst = false; // the text names the user before the site
        unsigned textId = 0;    // the string-table text when told
    };
    static Reason Classify(int32_t reason, int oemType);
    // Remembers an account reason (the flags the window keeps of the last one of each kind).
    void NoteAccount(Account account);
    bool AccountFlag(Account account) const;

private:
    mutable std::mutex m_lock; // the queue and the alive times only; no other lock is taken under it
    std::array<int32_t, kEntries> m_anResumeSite;
    int32_t m_nResumePending = 0;
    std::array<int64_t, kSlots> m_atimeConnected{};
    bool m_bRunning = false;
    std::vector<intptr_t> m_deferred;
    std::array<bool, 4> m_accountFlags{};
};
