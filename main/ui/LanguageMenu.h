#pragma once
// Options > Set Language: one radio item per language file of the System
// folder, the remembered language ("CurrLanguage") checked and applied to the
// main window at start-up. Choosing another applies it, remembers it and
// restarts the program, so every window starts out in it.

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;
class TextLookup;

namespace platform {
class IniFile;
}

class LanguageMenu : public QObject {
    Q_OBJECT

public:
    // `menu` receives the items; `form` is the main window the languages are
    // applied to; `text` takes the applied language; `settings` holds
    // "CurrLanguage". All outlive this.
    LanguageMenu(QMenu& menu, QWidget& form, TextLookup& text, platform::IniFile& settings, QObject* parent);

    // Once, at start-up: an item per language file named after the whole
    // name before ".lng"; the one matching "CurrLanguage" (letter case
    // ignored) is checked and applied, else the item "English", if any, is
    // checked.
    void BuildLanguageMenu();
    // A missing file does nothing. Otherwise the language is applied,
    // stored in lower case, checked, the restart announced and `restart` run.
    void LanguageMenuClick(QAction* item);

    // What a language change ends with: the program started again.
    void SetRestart(std::function<void()> restart) { m_restart = std::move(restart); }

private:
    QMenu& m_menu;
    QWidget& m_form;
    TextLookup& m_text;
    platform::IniFile& m_settings;
    QActionGroup* m_group;
    QAction* m_checked = nullptr;
    std::function<void()> m_restart;
};
