// Animation controls: play a silent clip (see AviClip) from a file or from the artwork by
// resource id, driven by a window timer. ACS_CENTER centres the frames, ACS_TRANSPARENT lets the
// background show where the frames have their first pixel's colour, ACS_AUTOPLAY plays on open.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

#include <cstdint>

class CAnimateCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL Open(const char* fileName);
    BOOL Open(UINT resourceId);
    // Plays frames from..to (to = -1: the last), repeat times (-1: for ever).
    BOOL Play(UINT from, UINT to, UINT repeat);
    BOOL Stop();
    BOOL Close();
    BOOL Seek(UINT frame);
    BOOL IsPlaying() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
