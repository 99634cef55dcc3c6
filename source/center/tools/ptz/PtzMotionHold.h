// The hold rule of the PTZ panel's ten motion buttons: a press starts a movement only while no
// other is held; a release sends the button's stop code. The stop goes to the camera the held
// movement started on, so a movement held while the panel changes camera or closes cannot leave
// a camera moving.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kPtzMotionButtons = 10;

struct PTZ_MOTION_BUTTON {
    int id;        // control id of the main window
    int startCode; // sent when it is pressed; the stop code is one higher
};
// Up, Down, Left, Right, ZIN, ZOUT, TIN, TOUT, IRISO, IRISC.
extern const PTZ_MOTION_BUTTON kPtzMotionButtonTable[kPtzMotionButtons];
// The index of a motion button's control id; -1 for any other id.
int PtzMotionIndex(int id);

class CPtzMotionHold {
public:
    struct Send {
        int camera; // 1..16 as the panel gave it
        int code;
        bool operator==(const Send&) const = default;
    };

    // The button (index 0..9) changed: latched is its state now, camera the panel's camera.
    // Answers the command to send, if any.
    std::optional<Send> OnButton(int index, bool latched, int camera);
    bool IsHeld() const;
    // The panel closes or changes camera: the stop of every held movement, flags cleared.
    std::vector<Send> ReleaseAll();

private:
    uint8_t m_abMoving[kPtzMotionButtons] = {};
    int m_nCamera = 0; // the camera the held movement started on
};
