// The window's play and camera buttons as a play thread sets them: each call is posted to the
// window only when it changes what this run of one play status posted last. A play run sets the
// same buttons for every frame and the idle loop for every turn; the window needs each state once.
// A new status posts afresh, so a button the window changed on its own meanwhile is set again.
// Called on the play thread only.
#pragma once

#include <array>

class CDizudeDlgPlayback;

class CPlayButtonPosts {
public:
    // window: where the changes go; none, and nothing is posted.
    explicit CPlayButtonPosts(CDizudeDlgPlayback* window) : m_pWindow(window) {}

    // The calls of CDizudeDlgPlayback, made during a step of status.
    void SetPlayButtonState(int status, int which, int state);
    void CheckPlayButton(int status, int which, int state);
    void EnableSearchCameraButtons(int status, int enable);

private:
    enum Button { kPlay, kBackPlay, kPanelPlay, kPanelBackPlay, kCameras, kButtons };
    // True when state differs from what the run of status posted last for button, which then
    // keeps it; a new status forgets what the run before posted.
    bool Changes(int status, Button button, int state);

    CDizudeDlgPlayback* m_pWindow;
    int m_nStatus = -1;
    std::array<int, kButtons> m_posted{-1, -1, -1, -1, -1}; // -1: nothing posted in this run
};
