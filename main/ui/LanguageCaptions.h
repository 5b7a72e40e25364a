#pragma once
// ApplyLanguage: the captions of a whole window through a language file. One
// walk over a window's captions serves the language pass and the check that
// every caption has its key in the shipped English file. A caption's English
// text is kept beside it on the first pass, so a window can be translated
// any number of times, always from English.

#include "main/ui/MainCommands.h"

#include <string>
#include <string_view>

class QWidget;
class TextLookup;

// Form kinds of ApplyLanguage; other windows look their captions up under
// their window names (kBrowseForm, kPreviewForm, kHelpForm) when they open.
inline constexpr std::string_view kMainFormKind = "MainForm";
inline constexpr std::string_view kPreferencesFormKind = "PreferencesForm";

using CaptionLookup = MainCommands::CaptionLookup;

// Looks a caption up in the language current in `text` (which must outlive the result).
CaptionLookup LookupIn(const TextLookup& text);

// Every caption of `form` (of `formKind`) is set to what `lookup` gives for
// its English text, in the order the language pass goes. For the main window:
// its commands and menus, the column headers, the two buttons, the count
// labels (their blanks kept beside the number), the save and load dialogs;
// for the preferences: the title, per page its caption and check boxes, then
// its labels, then its push buttons, then the rule kinds, the rule popup and
// the dialog's buttons. Labels holding data (the countdown, a path) are left
// alone. Any other kind changes nothing.
void TranslateCaptions(QWidget& form, std::string_view formKind, const CaptionLookup& lookup);

// false, and nothing changed, when `language` has no language file; else the
// captions translated from it, `language` made current in `text` and, for the
// main window, the toolkit's own texts switched to the file's locale.
bool ApplyLanguage(TextLookup& text, const std::string& language, std::string_view formKind, QWidget& form);

// A window opened later takes the language current in `text`, if any.
void ApplyCurrentLanguage(const TextLookup& text, std::string_view formKind, QWidget& form);
