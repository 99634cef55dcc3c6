// CCorvinaDoc and CCorvinaView: the document and view that the frame's template joins. They carry
// nothing; what the operator sees are the frame's panes.
#pragma once

#include "platform/ui/FrameView.h"
#include "platform/ui/View.h"

class CCorvinaDoc : public CDocument {};

class CCorvinaView : public CView {
    DECLARE_DYNCREATE(CCorvinaView)
protected:
    void OnDraw(CDC*) override {}
};
