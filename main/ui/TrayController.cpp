/*
 * Turns clicks on the tray icon into triggers of the shared commands, and keeps the icon's menu
 * and tooltip in step with the program. Just before the menu opens, one snapshot of facts from the
 * callback sets the commands' enabled, checked and visible states; the visibility changed for the
 * popup is put back when it closes. The tooltip follows applied wallpaper changes, and the first
 * of these shuts out the name offered at start.
 */
#include "main/ui/TrayController.h"

#include "main/ui/ErrorBox.h"
#include "main/ui/MainCommands.h"
#include "main/ui/PathText.h"
#include "main/ui/WidgetText.h"
#include "platform/fs/PathParts.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

TrayController::TrayController(MainCommands& commands, const QIcon& icon, std::function<PopupFacts()> facts,
    QObject* parent)
    : QObject(parent)
    , m_commands(commands)
    , m_facts(std::move(facts))
    , trayIcon1(new QSystemTrayIcon(icon, this))
{
    trayIcon1->setObjectName(QStringLiteral("trayIcon1"));
    // The icon does not take ownership of the menu, which has to stay alive as long as the icon
    // can open it.
    trayIcon1->setContextMenu(&commands[Menu::pmMenu1]);
    trayIcon1->setToolTip(QStringLiteral("Vistrello"));
    ConnectGuarded(trayIcon1, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) { Activated(static_cast<int>(reason)); });
    ConnectGuarded(&commands[Menu::pmMenu1], &QMenu::aboutToShow, this, &TrayController::pmMenu1Popup);
    // The item is shared with the Edit menu, where it always shows.
    ConnectGuarded(&commands[Menu::pmMenu1], &QMenu::aboutToHide, this,
        [this] { m_commands[Command::actClearNonExisting1].setVisible(true); });
}

void TrayController::FollowWallpaperChanges(CycleEngine& engine)
{
    m_changes = engine.OnChangeEnded([this](const ChangeOutcome& outcome) {
        // A change that was not applied leaves the tooltip on the picture named before, and still
        // lets a start name in.
        if (!outcome.Applied())
            return;
        m_changeApplied = true;
        ShowCurrentPicture(std::string(platform::NamePart(outcome.Path)));
    });
}

void TrayController::ShowPictureAtStart(const std::string& fileName)
{
    // A cycle may finish before the start name comes in; that name is then out of date and is
    // ignored.
    if (!m_changeApplied)
        ShowCurrentPicture(fileName);
}

void TrayController::ShowCurrentPicture(const std::string& fileName)
{
    // For "beach.jpg" the tooltip reads "Vistrello - beach.jpg"; an empty name gives the program's
    // name alone.
    trayIcon1->setToolTip(fileName.empty() ? QStringLiteral("Vistrello")
                                           : QStringLiteral("Vistrello - ") + FromPath(fileName));
}

void TrayController::SetVisible(bool visible)
{
    trayIcon1->setVisible(visible);
}

bool TrayController::IsVisible() const
{
    return trayIcon1->isVisible();
}

void TrayController::ShowMessage(const std::string& text)
{
    trayIcon1->showMessage(QStringLiteral("Vistrello"), FromText(text), QSystemTrayIcon::Information);
}

void TrayController::Activated(int reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        // The popup's default item.
        m_commands[Command::miShow1].trigger();
        break;
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Context:
        // The signal carries no modifiers, so the keyboard is asked now. A plain click does
        // nothing further here, and the menu itself is opened by the icon.
        trayIcon1MouseDown(QGuiApplication::queryKeyboardModifiers());
        break;
    default:
        break;
    }
}

void TrayController::trayIcon1MouseDown(Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier))
        m_commands[Command::actCycle1].trigger();
    // Ctrl and Alt together run both commands. Whether Previous is enabled is read after the cycle
    // was triggered, so it reflects any state that cycle changed at once.
    QAction& previous = m_commands[Command::miPrevious1];
    if (modifiers.testFlag(Qt::AltModifier) && previous.isEnabled())
        previous.trigger();
}

void TrayController::pmMenu1Popup()
{
    const PopupFacts facts = m_facts();
    // From the tray the list usually lacks the focus, so these commands are disabled even when
    // entries are selected.
    const bool selectionCommands = facts.ListFocused && facts.AnySelected;
    for (const Command command :
        {Command::actDelete1, Command::actSetAsWallPaper1, Command::miSetaswallpaper1, Command::actEditImage1})
        m_commands[command].setEnabled(selectionCommands);
    // Hidden when the menu comes from the tray, while the popup is open.
    m_commands[Command::actClearNonExisting1].setVisible(facts.ListFocused);
    m_commands[Command::Cycle1].setEnabled(facts.CycleButtonEnabled);
    // setChecked does not emit triggered, so refreshing a check mark does not run the command
    // through that signal.
    m_commands[Command::miPreview1].setChecked(facts.PreviewOpen);
    m_commands[Command::Deletecurrentwallpaper1].setEnabled(facts.CurrentWallpaperFileExists);
    m_commands[Command::miClear1].setEnabled(!facts.ListEmpty);
    m_commands[Command::actDisableCycling1].setChecked(facts.DisableCycling);
    // When the autostart state cannot be told, the check mark keeps its last value.
    if (facts.StartsWithSession)
        m_commands[Command::miStartwithWindows1].setChecked(*facts.StartsWithSession);
}
