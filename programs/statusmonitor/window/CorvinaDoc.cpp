#include "programs/statusmonitor/window/CorvinaDoc.h"

IMPLEMENT_DYNCREATE(CCorvinaView, CView)
