// A state picture of the camera-status pane: a small lamp whose colour tells the state that the
// display manager chose by bitmap id (on, video loss, off, none, unknown, recording). It takes over
// a window of the pane's template.
#pragma once

#include "libs/statuslink/StatePicture.h"
#include "platform/ui/Wnd.h"

class CStatePictureCtrl : public CWnd, public osprane::StatePicture {
public:
    // The pictures by bitmap id.
    static constexpr int kCameraOn = 162;
    static constexpr int kCameraDisabled = 163;
    static constexpr int kCameraVideoLoss = 164;
    static constexpr int kControlOff = 165;
    static constexpr int kControlOn = 166;
    static constexpr int kNotRecording = 167;
    static constexpr int kRecording = 168;
    static constexpr int kControlNone = 195;
    static constexpr int kUnknown = 209;

    // false for an id that names no picture: the lamp keeps what it showed.
    bool ShowBitmap(int resourceId) override;
    bool IsWindow() const override { return m_hWnd != nullptr; }
    int Shown() const { return m_shown; }
    // The lamp's colour for a picture id; black for none.
    static COLORREF ColourOf(int resourceId);

protected:
    void OnPaint() override;

private:
    int m_shown = 0;
};
