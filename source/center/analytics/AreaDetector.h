// One detection area of a camera: a block-motion detector over a rectangle of the picture, with
// its learning states, background refresh and the alarm settings the guard page edits.
#pragma once

#include "BlockMotionDetector.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CAreaDetector : public CBlockMotionDetector {
public:
    static constexpr int kMaxRefresh = 1800;
    static constexpr int kMinRefresh = 1;
    static constexpr int kRefreshNever = -1;
    static constexpr size_t kNameChars = 30;
    static constexpr size_t kSoundPathChars = 260;

    // The seconds clock of background refresh; by default the wall clock (the manual clock in tests).
    using SecondsClock = std::function<uint32_t()>;

    explicit CAreaDetector(int blockSize = 10) : CBlockMotionDetector(blockSize) {}

    void SetClock(SecondsClock clock) { m_clock = std::move(clock); }

    void Enable(bool on) { m_enabled = on ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    // Only while enabled.
    void SetRect(const analytics::Rect& rect);
    // The rectangle while enabled, else an empty one.
    analytics::Rect GetRect() const;
    int GetRefresh() const { return m_refresh; }
    void SetRefresh(int seconds);
    void StartLearning() { m_state = 1; }
    int GetState() const { return m_state; }
    uint32_t GetBackgroundTime() const { return m_lastBackground; }

    void TakeBackground(const uint8_t* image, int width, int bpp);
    void RefreshBackgroundIfDue(const uint8_t* image, int width, int bpp);
    // One picture of width x height pixels of bpp bytes. Returns the number of active blocks, or 0
    // while learning, when disabled, or when the rectangle does not lie inside the picture.
    int Process(const uint8_t* image, int width, int height, int bpp);
    // Disables the area, frees its planes and forgets its alarm settings.
    void Clear();

    // Readers of the object list hold this lock while they read.
    std::mutex& Lock() { return m_lock; }

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name);
    const std::string& GetSoundPath() const { return m_soundPath; }
    void SetSoundPath(std::string path);
    int GetEmail() const { return m_email; }
    void SetEmail(int flag) { m_email = flag; }
    int GetDialOut() const { return m_dialOut; }
    void SetDialOut(int flag) { m_dialOut = flag; }
    int GetActiveHours() const { return m_activeHours; }
    void SetActiveHours(int hours) { m_activeHours = hours; }
    int GetMotionLength() const { return m_motionLength; }
    void SetMotionLength(int length) { m_motionLength = length; }

protected:
    // Process without the lock; the gate adds its tracking to the result under the same lock.
    int ProcessLocked(const uint8_t* image, int width, int height, int bpp);
    uint32_t NowSeconds() const;

    uint8_t m_enabled = 0;
    int m_refresh = 5;
    uint32_t m_lastBackground = 0;
    analytics::Rect m_rect;
    int m_state = 1;
    int m_email = 0;
    int m_dialOut = 0;
    int m_activeHours = 0;
    int m_motionLength = 1;
    std::string m_soundPath;
    std::string m_name;
    std::mutex m_lock;
    SecondsClock m_clock;
};
