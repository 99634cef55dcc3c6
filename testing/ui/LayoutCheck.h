// The layout check of every window: a window is looked at as a person sees it. For each visible
// control it checks that the control lies inside its parent, that it overlaps no visible sibling
// unless the window means it (a group box or frame around its controls, or a pair the window's
// row names with its reason), that its caption fits its width and height by the font's metrics,
// and that a combo box's closed field is one line high. A top-level window must lie on the
// screen. A control parked out of sight (no size, or wholly outside its parent) is not looked at.
// Each fault names the window, the control ids and the pixels.
//
// The same look writes the window's picture to the gallery, one file per window, so that every
// window of a program can be looked through at once.
#pragma once

#include "testing/ui/ScriptedPrompter.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CWnd;

namespace testing_ui {

// Two controls (by id, in the same parent) that the window places over each other on purpose.
struct AllowedOverlap {
    int first;
    int second;
    const char* reason;
};

// The faults of the window and of every window inside it; empty when it is laid out well.
std::vector<std::string> CheckLayout(CWnd& window, std::string_view name,
                                     std::span<const AllowedOverlap> allowed = {});

// Writes the window's picture to <gallery>/<program>/<name>.png, where <gallery> is the build's
// gallery folder; answers the path written (empty when it could not be written).
std::string WriteGallery(CWnd& window, std::string_view program, std::string_view name);

// What a row's open gets: the test's prompter (a modal window opens through it) and the look to
// call, once, with the window while it is on the screen.
struct RowVisit {
    ScriptedPrompter& prompter;
    std::function<void(CWnd&)> look;
};

// One window of a program for the check: how to open it and what it means to overlap. open makes
// the window as the program shows it at start (with the texts it shows then, the fake site where a
// site is needed) and calls the visit's look while it is on the screen.
struct WindowRow {
    const char* name;   // the window's name in failures and the gallery (the class, or class.page)
    const char* source; // the source file, from the repository's root, that holds its template
    std::function<void(RowVisit& visit)> open;
    std::span<const AllowedOverlap> allowed = {};
};

// Opens the row's window, checks it and writes it to the gallery; every fault, and a window that
// did not open, is a failure of the running test.
void CheckWindow(std::string_view program, const WindowRow& row, ScriptedPrompter& prompter);

// The rows' names, as test names (letters, digits and '_').
std::vector<std::string> RowNames(std::span<const WindowRow> rows);

// Every template that the program's folders define has a row: the files under the folders (from
// the repository's root, tests excluded) are read for template definitions, and each file must be
// named by as many rows as it defines templates. Failures name the file.
void ExpectEveryTemplateHasRow(std::span<const char* const> folders, std::span<const WindowRow> rows);

} // namespace testing_ui
