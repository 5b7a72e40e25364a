#pragma once
// A window that opens where the user left it: one call when the window is
// built (before it is first shown) restores its remembered rectangle when it
// fits a screen now present, and stores the rectangle each time the window
// is hidden, and at the program's end while it is shown.

#include "main/logic/WindowPlacement.h"

#include <functional>
#include <string>

class QWidget;

// `key` names the window in Settings.ini ("frmMain1", "frmPreview1");
// `settings` outlives the window. `alsoStore` runs whenever the rectangle is
// stored, for what else the window keeps (column widths). True when a
// remembered rectangle was restored.
bool RememberPlacement(QWidget& window, platform::IniFile& settings, std::string key,
    std::function<void(WindowPlacement&)> alsoStore = {});

// The window is about to be torn down: its rectangle is stored now if it is
// shown, while everything the storing reads is still there, and the window
// is not watched any more (its destructor hides it).
void EndRememberingPlacement(QWidget& window);
