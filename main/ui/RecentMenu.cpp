/*
 * Rebuilds the recent wallpapers' menu just before it shows: the paths come from the program core,
 * the matching list entries supply the icons, and a click hands the path back to the core.
 */
#include "main/ui/RecentMenu.h"

#include "main/logic/MainProgram.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/PathText.h"
#include "main/ui/ThumbnailLoader.h"
#include "platform/fs/PathParts.h"

#include <QAction>
#include <QMenu>

#include <unordered_map>

RecentMenu::RecentMenu(MainProgram& program, QMenu& menu, ThumbnailLoader& thumbnails, QObject* parent)
    : QObject(parent)
    , m_program(program)
    , m_menu(menu)
    , m_thumbnails(thumbnails)
{
    m_menu.setToolTipsVisible(true);
    ConnectGuarded(&m_menu, &QMenu::aboutToShow, this, &RecentMenu::miRecent1Popup);
}

void RecentMenu::miRecent1Popup()
{
    // Deletes the last opening's actions too, with their connections: the menu owns them.
    m_menu.clear();
    const std::vector<std::string>& recent = m_program.Engine().Recent().Paths();
    if (recent.empty()) {
        m_menu.addAction(QString::fromStdString(m_program.Text().TranslateText("No wallpapers yet", kMainForm)))
            ->setEnabled(false);
        return;
    }
    // One pass over the list finds the entries of all of them, whatever its length.
    std::unordered_map<std::string, const ListEntry*> entries;
    for (const std::string& path : recent)
        entries.emplace(path, nullptr);
    for (const ListEntry& entry : m_program.List().Entries()) {
        // The first entry with this path wins; a later duplicate finds the pointer already set.
        if (const auto found = entries.find(entry.Info.FullPath); found != entries.end() && !found->second)
            found->second = &entry;
    }
    for (const std::string& path : recent) {
        QAction* item = m_menu.addAction(FromPath(std::string(platform::NamePart(path))));
        item->setToolTip(FromPath(path));
        // Null for a picture that is not in the list: it can still be chosen, but has no icon.
        if (const ListEntry* entry = entries[path]) {
            if (const QPixmap thumbnail = m_thumbnails.Pixmap(*entry); !thumbnail.isNull())
                item->setIcon(QIcon(thumbnail));
        }
        // The path is copied into the lambda: the click comes after this loop, when Paths() may
        // have changed.
        ConnectGuarded(item, &QAction::triggered, this, [this, path] { m_program.SetAsWallpaper(path); });
    }
}
