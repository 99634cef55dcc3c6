// Makes the layer's object of a template control kind (a CButton for a button...), and builds a
// template's controls into a window: a dialog's own, or a form view's. The window's owner keeps the
// objects until a member of its own takes a control over.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"

#include <memory>
#include <vector>

class CWnd;

namespace ui {

std::unique_ptr<CWnd> MakeControl(Ctl kind);

// A rectangle in dialog units turned into pixels by a font's base units.
void MapDialogUnits(LPRECT rect, const BaseUnits& base);

// Builds the template's controls as children of the parent, each placed from its dialog units by
// the base units and drawn in the font, stacked in the template's order from the top (group boxes
// beneath all). Answers the layer's objects of the controls made: the caller keeps them until a
// member of its own takes a control over.
std::vector<std::unique_ptr<CWnd>> CreateTemplateControls(const DlgTemplate& tpl, CWnd& parent, CFont& font,
                                                          const BaseUnits& base);

} // namespace ui
