// CCorvinaDoc and CCorvinaView: the document and view that the frame's template joins. They carry
// nothing; what the operator sees are the frame's panes.
#pragma once

#include "platform/ui/FrameView.h"
#include "platform/ui/View.h"

class CCorvinaDoc : public CDocument {
public:
    // A command is offered first to the panes of the main window's view tree; only when none takes
    // it does the document's own routing run.
    BOOL OnCmdMsg(UINT id, int code) override;
};

class CCorvinaView : public CView {
    DECLARE_DYNCREATE(CCorvinaView)
protected:
    void OnDraw(CDC*) override {}
};
