/*
 * Builds the window's commands and menus from two constant tables and keeps their texts in the
 * current language. The constructor first turns the command rows into QActions, then the menu rows
 * into QMenus that refer to those actions by id, so actions must exist before menus. FillMenuBar
 * hangs five of the finished menus on a menu bar. Retranslate goes back to the English captions in
 * the same tables and looks them up again, and SetWindowShown switches one item between two words
 * that Retranslate keeps current.
 */
#include "main/ui/MainCommands.h"

#include "main/logic/TextLookup.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Bits are combined per row; 0 means enabled, not checkable, and a key that works throughout the
// window. For example kCheckable | kChecked is 4 + 8 = 12, an item that starts ticked.
enum CommandFlag : unsigned {
    kDisabled = 1U << 0,
    kCheckable = 1U << 2,
    kChecked = 1U << 3,
    // The key is shown beside the item but bound elsewhere: two enabled
    // commands on one key would make Qt run neither.
    kKeyShownOnly = 1U << 4,
};

// Marks a row without a key: the constructor compares against it and then sets no shortcut.
constexpr QKeyCombination kNoKey{};

struct CommandRow {
    Command Id;
    const char* Name;
    // English, trailing blanks included: they widen the menu items.
    const char* Caption;
    // Handed to the lookup together with the caption when the texts are translated.
    std::string_view Window;
    QKeyCombination Key;
    unsigned Flags;
};

// The order of rows is free, since actions are stored by Id, but each Id needs a row of its own to
// get an action. Where two commands share a key, at most one row may lack kKeyShownOnly: F2
// belongs to actPreview1 and is merely displayed by miPreview1.
const CommandRow kCommands[] = {
    {Command::actSave1, "actSave1", "&Save FileList...", kMainForm, Qt::CTRL | Qt::Key_S, 0},
    {Command::actLoad1, "actLoad1", "L&oad FileList...", kMainForm, Qt::CTRL | Qt::Key_L, 0},
    {Command::actClose1, "actClose1", "C&lose      ", kMainForm, Qt::ALT | Qt::Key_F4, 0},
    {Command::actAdd1, "actAdd1", "&Add", kMainForm, Qt::CTRL | Qt::Key_A, 0},
    {Command::actAddFolder1, "actAddFolder1", "Add &Folder", kMainForm, kNoKey, 0},
    {Command::actDelete1, "actDelete1", "&Delete selected", kMainForm, QKeyCombination(Qt::Key_Delete), 0},
    {Command::actClearNonExisting1, "actClearNonExisting1", "C&lear non existing              ", kMainForm, kNoKey, 0},
    {Command::actPreview1, "actPreview1", "&Preview", kMainForm, QKeyCombination(Qt::Key_F2), kCheckable},
    {Command::actSetAsWallPaper1, "actSetAsWallPaper1", "Set as &Wallpaper", kMainForm, QKeyCombination(Qt::Key_Enter),
        kDisabled | kKeyShownOnly},
    {Command::actEditImage1, "actEditImage1", "&Edit Image       ", kMainForm, kNoKey, kDisabled},
    {Command::actCreateScreensaver1, "actCreateScreensaver1", "&Create Screensaver", kMainForm, kNoKey, 0},
    {Command::actDisableCycling1, "actDisableCycling1", "&Disable auto cycling", kMainForm, kNoKey,
        kCheckable | kChecked},
    {Command::actShowTray1, "actShowTray1", "Show &Tray", kMainForm, kNoKey, kCheckable | kChecked},
    {Command::actPreferences1, "actPreferences1", "&Preferences", kMainForm, QKeyCombination(Qt::Key_F4), 0},
    // Only the Help menu shows it, with its trailing blanks.
    {Command::Action1, "Action1", "Visit &Website...          ", kMainForm, kNoKey, 0},
    {Command::actContents1, "actContents1", "&Contents...          ", kMainForm, QKeyCombination(Qt::Key_F1), 0},
    {Command::actAbout1, "actAbout1", "&About", kMainForm, kNoKey, 0},
    {Command::actCycle1, "actCycle1", "&Cycle!", kMainForm, QKeyCombination(Qt::Key_F9), kKeyShownOnly},
    {Command::miShow1, "miShow1", "S&how", kMainForm, kNoKey, 0},
    {Command::miClear1, "miClear1", "Cl&ear All", kMainForm, kNoKey, 0},
    {Command::miSetaswallpaper1, "miSetaswallpaper1", "&Set as wallpaper", kMainForm, QKeyCombination(Qt::Key_Enter),
        kDisabled | kKeyShownOnly},
    {Command::Deletecurrentwallpaper1, "Deletecurrentwallpaper1", "Delete current &wallpaper", kMainForm,
        Qt::CTRL | Qt::Key_Delete, 0},
    {Command::miPreview1, "miPreview1", "&Preview", kMainForm, QKeyCombination(Qt::Key_F2),
        kCheckable | kKeyShownOnly},
    {Command::miStartwithWindows1, "miStartwithWindows1", "&Start at login", kMainForm, kNoKey, kCheckable},
    {Command::Cycle1, "Cycle1", "&Cycle!", kMainForm, QKeyCombination(Qt::Key_F9), kKeyShownOnly},
    {Command::miPrevious1, "miPrevious1", "&Previous", kMainForm, kNoKey, kDisabled},
    {Command::Close1, "Close1", "C&lose", kMainForm, Qt::ALT | Qt::Key_F4, kKeyShownOnly},
};

// What decides which other member is read; the unused one stays at Count, which is no valid id to
// look up.
struct MenuItem {
    enum class Kind { Command, Separator, Submenu } What;
    Command Item = Command::Count;
    Menu Submenu = Menu::Count;
};

MenuItem Item(Command command)
{
    return {MenuItem::Kind::Command, command};
}
MenuItem SubmenuItem(Menu menu)
{
    return {MenuItem::Kind::Submenu, Command::Count, menu};
}
const MenuItem kSeparator{MenuItem::Kind::Separator};

struct MenuRow {
    Menu Id;
    const char* Name;
    const char* Title;
    std::string_view Window;
    std::vector<MenuItem> Items;
};

// Submenus come after the menus that hold them.
const std::vector<MenuRow>& MenuTable()
{
    using C = Command;
    // The constructor walks these rows in order and looks each submenu up among the menus already
    // made, so a submenu's row must stand before every row that holds it: miSetLanguage1 before
    // Options1, and Options1 and miRecent1 before pmMenu1. Rows with an empty item list give menus
    // that start empty.
    static const std::vector<MenuRow> rows{
        {Menu::miSetLanguage1, "miSetLanguage1", "Set &Language", kMainForm, {}},
        {Menu::miRecent1, "miRecent1", "&Recent", kMainForm, {}},
        {Menu::Options1, "Options1", "&Options", kMainForm,
            {Item(C::actDisableCycling1), Item(C::actShowTray1), Item(C::miStartwithWindows1), kSeparator,
                Item(C::actPreferences1), SubmenuItem(Menu::miSetLanguage1), kSeparator,
                Item(C::actCreateScreensaver1)}},
        {Menu::pmMenu1, "pmMenu1", "", kMainForm,
            {Item(C::miShow1), kSeparator, Item(C::actAdd1), Item(C::actAddFolder1), Item(C::actDelete1),
                Item(C::miClear1), Item(C::actClearNonExisting1), kSeparator, Item(C::miSetaswallpaper1),
                Item(C::Deletecurrentwallpaper1), Item(C::miPreview1), kSeparator, Item(C::actSave1),
                Item(C::actLoad1), kSeparator, SubmenuItem(Menu::Options1), Item(C::Cycle1), Item(C::miPrevious1),
                SubmenuItem(Menu::miRecent1), kSeparator, Item(C::Close1)}},
        {Menu::File, "mnuFile1", "&File", kMainForm, {Item(C::actSave1), Item(C::actLoad1), kSeparator, Item(C::actClose1)}},
        {Menu::Edit, "mnuEdit1", "&Edit", kMainForm,
            {Item(C::actAdd1), Item(C::actAddFolder1), Item(C::actDelete1), Item(C::actClearNonExisting1)}},
        {Menu::Tools, "mnuTools1", "&Tools", kMainForm,
            {Item(C::actPreview1), Item(C::actSetAsWallPaper1), SubmenuItem(Menu::miRecent1), kSeparator,
                Item(C::actEditImage1), kSeparator, Item(C::actCreateScreensaver1)}},
        {Menu::Options, "mnuOptions1", "&Options", kMainForm,
            {Item(C::actDisableCycling1), Item(C::actShowTray1), kSeparator, Item(C::actPreferences1)}},
        {Menu::Help, "mnuHelp1", "&Help", kMainForm,
            {Item(C::Action1), Item(C::actContents1), kSeparator, Item(C::actAbout1)}},
    };
    return rows;
}

} // namespace

MainCommands::MainCommands(QWidget& window)
    : QObject(&window)
{
    setObjectName(QStringLiteral("MainCommands"));
    for (const CommandRow& row : kCommands) {
        // The window is the parent of actions and menus alike, so Qt deletes them with it; the
        // menus that show an action do not own it.
        auto* action = new QAction(QString::fromUtf8(row.Caption), &window);
        action->setObjectName(QString::fromLatin1(row.Name));
        if (row.Key != kNoKey)
            action->setShortcut(QKeySequence(row.Key));
        action->setEnabled((row.Flags & kDisabled) == 0);
        // Checkable has to be set first, because only a checkable action can be checked. Nothing
        // is connected to the new action yet, so ticking it here triggers no handler.
        action->setCheckable((row.Flags & kCheckable) != 0);
        action->setChecked((row.Flags & kChecked) != 0);
        // With the widget context, and without being added to the window, the action leaves its
        // key alone while the window has the focus, yet menus still print it.
        if ((row.Flags & kKeyShownOnly) != 0)
            action->setShortcutContext(Qt::WidgetShortcut);
        else
            // Popup-only commands are in no menu of the window: their keys
            // work through the window itself.
            window.addAction(action);
        m_actions[static_cast<std::size_t>(row.Id)] = action;
    }

    for (const MenuRow& row : MenuTable()) {
        auto* menu = new QMenu(QString::fromUtf8(row.Title), &window);
        menu->setObjectName(QString::fromLatin1(row.Name));
        for (const MenuItem& item : row.Items) {
            switch (item.What) {
            // The same QAction goes into each menu that lists it, so its tick, text and enabled
            // state agree everywhere: actShowTray1 changes in Options1 and Options together.
            case MenuItem::Kind::Command: menu->addAction(&(*this)[item.Item]); break;
            case MenuItem::Kind::Separator: menu->addSeparator(); break;
            case MenuItem::Kind::Submenu: menu->addMenu(&(*this)[item.Submenu]); break;
            }
        }
        // Stored by id once filled, which is what lets later rows find it as a submenu.
        m_menus[static_cast<std::size_t>(row.Id)] = menu;
    }
    (*this)[Menu::pmMenu1].setDefaultAction(&(*this)[Command::miShow1]);

    // English words until Retranslate replaces them.
    m_showWord = QStringLiteral("S&how");
    m_hideWord = QStringLiteral("&Hide");
}

void MainCommands::FillMenuBar(QMenuBar& bar) const
{
    // This order is the order on the bar.
    for (const Menu menu : {Menu::File, Menu::Edit, Menu::Tools, Menu::Options, Menu::Help})
        bar.addMenu(&(*this)[menu]);
}

void MainCommands::Retranslate(const CaptionLookup& lookup)
{
    // The key is always the table's English caption, blanks included, never the text now shown, so
    // languages can be switched repeatedly. This also puts miShow1 back to its "show" caption;
    // SetWindowShown must be called afterwards if the window is visible.
    for (const CommandRow& row : kCommands)
        (*this)[row.Id].setText(lookup(QString::fromUtf8(row.Caption), row.Window));
    for (const MenuRow& row : MenuTable()) {
        // A menu with an empty title, such as pmMenu1, has nothing to look up.
        if (*row.Title != '\0')
            (*this)[row.Id].setTitle(lookup(QString::fromUtf8(row.Title), row.Window));
    }
    m_showWord = lookup(QStringLiteral("S&how"), kMainForm);
    m_hideWord = lookup(QStringLiteral("&Hide"), kMainForm);
}


// The item names what a click would do, not the present state: shown = true gives the "hide" word.
void MainCommands::SetWindowShown(bool shown)
{
    (*this)[Command::miShow1].setText(shown ? m_hideWord : m_showWord);
}
