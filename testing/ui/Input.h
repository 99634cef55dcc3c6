// Input for window tests, as a user would give it: mouse presses, moves and releases at points of
// a window's client area, clicks on controls by id, typed text and keys, and a window's picture.
#pragma once

#include "platform/ui/Geometry.h"

#include <QImage>
#include <QString>

#include <string_view>

class CWnd;

namespace testing_ui {

void PressMouse(CWnd& wnd, CPoint point, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers mods = {});
void ReleaseMouse(CWnd& wnd, CPoint point, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = {});
// Moves the mouse to a point (with the buttons still held from a press).
void MoveMouse(CWnd& wnd, CPoint point);
void Click(CWnd& wnd, CPoint point, Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(CWnd& wnd, CPoint point);
// Presses and releases the left button in the middle of the parent's control of that id; false
// when there is no such control.
bool ClickControl(CWnd& parent, int id);
// Types the text into the window (an edit, or whatever has the keys), one key per character.
void TypeText(CWnd& wnd, std::string_view text);
// Presses and releases one key.
void PressKey(CWnd& wnd, int qtKey, Qt::KeyboardModifiers mods = {});
// Input for a loop that the next call runs and that holds the mouse (a tracker's, a drag's): each
// is delivered in order as that loop turns, to the window's widget under the point. The window
// handle is looked up at delivery; a window gone by then gets nothing.
void QueueMouseMove(CWnd& wnd, CPoint point);
void QueueMouseRelease(CWnd& wnd, CPoint point, Qt::MouseButton button = Qt::LeftButton);
void QueueKey(CWnd& wnd, int qtKey);
void QueueMousePress(CWnd& wnd, CPoint point, Qt::MouseButton button = Qt::LeftButton);
// What the window shows now, children included.
QImage Grab(CWnd& wnd);

} // namespace testing_ui
