#pragma once
// The screensaver's install and removal with their message boxes: the
// preferences' toggle button and the main window's Create Screensaver.

#include <string>
#include <string_view>

class QWidget;
class TextLookup;

namespace ScreensaverCommands {

// Installs (or copies again over) the screensaver from `source`: the
// information box on success, an error box otherwise. Texts through
// TranslateText with `window`.
void Install(QWidget* parent, const TextLookup& text, std::string_view window, const std::string& source);

// Removes an installed screensaver, installs one otherwise ("PrefForm").
void Toggle(QWidget* parent, const TextLookup& text, const std::string& source);

} // namespace ScreensaverCommands
