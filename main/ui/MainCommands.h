#pragma once
// The main window's commands, its menu bar and the popup menu pmMenu1, all
// built from one table of captions, so a language pass has one place to go
// through. Each command and menu carries its name as objectName(): tests
// and translations find it by that name.

#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

enum class Command : std::size_t {
    actSave1,
    actLoad1,
    actClose1,
    actAdd1,
    actAddFolder1,
    actDelete1,
    actClearNonExisting1,
    actPreview1,
    actSetAsWallPaper1,
    actEditImage1,
    actCreateScreensaver1,
    actDisableCycling1,
    actShowTray1,
    actPreferences1,
    Action1,
    actContents1,
    actAbout1,
    actCycle1,
    // Items of the popup menu only.
    miShow1,
    miClear1,
    miSetaswallpaper1,
    Deletecurrentwallpaper1,
    miPreview1,
    miStartwithWindows1,
    Cycle1,
    miPrevious1,
    Close1,
    Count
};

enum class Menu : std::size_t {
    File,
    Edit,
    Tools,
    Options,
    Help,
    pmMenu1,
    Options1,
    miSetLanguage1,
    // The recent wallpapers, in the Tools menu and the popup.
    miRecent1,
    Count
};

class MainCommands : public QObject {
    Q_OBJECT

public:
    // Actions and menus are children of `window`, so their keys work while
    // it is active and findChild finds them by name.
    explicit MainCommands(QWidget& window);

    QAction& operator[](Command command) const { return *m_actions[static_cast<std::size_t>(command)]; }
    QMenu& operator[](Menu menu) const { return *m_menus[static_cast<std::size_t>(menu)]; }

    // Adds File, Edit, Tools, Options and Help to `bar`.
    void FillMenuBar(QMenuBar& bar) const;

    // Gives the caption to show for an English caption of `window`.
    using CaptionLookup = std::function<QString(const QString& english, std::string_view window)>;
    // Every caption of the table, from its English text, through `lookup`;
    // the words for Show/Hide are kept for SetWindowShown. The separators
    // are never looked up.
    void Retranslate(const CaptionLookup& lookup);
    // miShow1 offers what the next click does.
    void SetWindowShown(bool shown);

private:
    std::array<QAction*, static_cast<std::size_t>(Command::Count)> m_actions{};
    std::array<QMenu*, static_cast<std::size_t>(Menu::Count)> m_menus{};
    QString m_showWord;
    QString m_hideWord;
};
