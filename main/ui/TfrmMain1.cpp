/*
 * Builds the main window around the wallpaper list and passes commands, timer ticks and list
 * clicks on to MainProgram and a few helper objects. Effects come back through methods such as
 * DisableCyclingApplied, ShowTrayApplied and ApplyListCommandStates, which set the widgets,
 * actions and timers. The constructor makes the widgets, then the helpers that use them, and
 * attaches the window to the program last; FormCreate then loads the list and decides whether the
 * window is shown. An ordinary close only hides the window. The real end is marked by m_ended, so
 * that the steps of ending run once whichever way the program stops.
 */
#include "main/ui/TfrmMain1.h"

#include "common/VslToolsShell.h"
#include "main/logic/MainProgram.h"
#include "main/logic/StartAtLogin.h"
#include "main/logic/WindowPlacement.h"
#include "main/ui/ApplicationIcon.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/LanguageMenu.h"
#include "main/ui/ListFileCommands.h"
#include "main/ui/ListFilesView.h"
#include "main/ui/MainCommands.h"
#include "main/ui/PreviewController.h"
#include "main/ui/RecentMenu.h"
#include "main/ui/RememberedPlacement.h"
#include "main/ui/SecondaryWindows.h"
#include "main/ui/TfrmOptions1.h"
#include "main/ui/TrayController.h"
#include "main/ui/WallpaperListModel.h"
#include "platform/desktop/X11Window.h"
#include "platform/graphics/PictureFiles.h"
#include "platform/system/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Settings.ini's key for the window's rectangle and column widths.
constexpr const char* kPlacementKey = "frmMain1";

} // namespace

// The references passed in are kept, so the program and the worker pool must outlive the window.
// m_languages is built from m_commands and m_program, and members are initialised in the order of
// their declaration, so those two must stay declared before it.
TfrmMain1::TfrmMain1(MainProgram& program, WorkerPool& pictureWorkers, QWidget* parent)
    : QMainWindow(parent)
    , m_program(program)
    , m_commands(new MainCommands(*this))
    , m_languages(new LanguageMenu(
          (*m_commands)[Menu::miSetLanguage1], *this, m_program.Text(), m_program.SettingsFile(), this))
    , m_pictureWorkers(pictureWorkers)
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(QStringLiteral("Vistrello"));
    // A tool window has no taskbar button; close and maximise, no minimise.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    // Closing this window must not count as the last window closing, since the program lives on in
    // the tray; closeEvent quits by itself when it is meant.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(290, 428);
    setMinimumSize(290, 355);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    m_commands->FillMenuBar(*bar);
    // PopupFactsNow reads the list view, the cycle button and the preview, none of which exists
    // yet, so the function passed here must not be called before the constructor has made them.
    m_tray = new TrayController(*m_commands, TrayIcon(), [this] { return PopupFactsNow(); }, this);
    m_tray->FollowWallpaperChanges(m_program.Engine());
    setWindowIcon(ApplicationIcon());
    // Comes after the commands, whose texts the buttons take, and before the helpers below, which
    // are given the list view and its model.
    CreateLayout();
    CreateTimers();
    m_listFiles = new ListFileCommands({m_program, *this}, this);
    m_preview = new PreviewController(
        {m_program, *m_commands, m_pictureWorkers, *vdtListFiles1, *m_listModel, *this}, this);
    m_windows = new SecondaryWindows({m_program, *this, [this] { ReinitializeListView(); }}, this);
    new RecentMenu(m_program, (*m_commands)[Menu::miRecent1], vdtListFiles1->Thumbnails(), this);
    ConnectCommands();

    // At first, room for both columns and eight rows of thumbnails, within the screen.
    layout()->activate();
    // The window without its list, plus the list at the wished size. With a window of 290 by 428,
    // a list of 286 by 330 in it and 300 by 480 wanted, this gives 304 by 578.
    const QSize roomy = size() - vdtListFiles1->size() + vdtListFiles1->SizeShowing(8);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Not smaller than the window is now, but at most nine tenths of the free screen: on 1000
        // by 600 the limit is 900 by 540, so 304 by 578 becomes 304 by 540.
        resize(roomy.expandedTo(size()).boundedTo(screen->availableGeometry().size() * 9 / 10));
        move(screen->availableGeometry().center() - rect().center());
    }
    // The column widths are stored along with the rectangle under one key; FormCreate and
    // ReinitializeListView read them back from there.
    RememberPlacement(*this, m_program.SettingsFile(), kPlacementKey,
        [this](WindowPlacement& placement) { vdtListFiles1->StoreColumnWidths(placement); });
    // Last, because from here on the program may call this window, and those calls use the
    // widgets, the timers, the tray and m_windows.
    m_program.AttachViews({*this, *this, *this, *m_listFiles});
}

TfrmMain1::~TfrmMain1()
{
    // In this order: the placement is stored while the list view it reads is
    // there (hiding the window in its base's destructor must not store it
    // again), and the core stops reporting to a window on its way out.
    EndRememberingPlacement(*this);
    m_program.DetachViews();
    m_preview->Close();
}

// Stacks three bands: the count line, the list, which takes all spare height, and the bar with the
// two buttons. It also sets the members that the rest of the constructor relies on, among them
// m_listModel, vdtListFiles1 and btnCycle1.
void TfrmMain1::CreateLayout()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* countLine = new QWidget(central);
    countLine->setFixedHeight(19);
    auto* countRow = new QHBoxLayout(countLine);
    countRow->setContentsMargins(4, 0, 4, 0);
    countRow->setSpacing(0);
    auto* before = new QLabel(QStringLiteral("There are "), countLine);
    before->setObjectName(QStringLiteral("lblThereAre1"));
    lblFiles1 = new QLabel(QStringLiteral("0"), countLine);
    lblFiles1->setObjectName(QStringLiteral("lblFiles1"));
    auto* after = new QLabel(QStringLiteral(" files listed:"), countLine);
    after->setObjectName(QStringLiteral("lblFilesListed1"));
    countRow->addWidget(before);
    countRow->addWidget(lblFiles1);
    countRow->addWidget(after);
    countRow->addStretch(1);
    column->addWidget(countLine);

    auto* listHolder = new QWidget(central);
    auto* listRow = new QHBoxLayout(listHolder);
    listRow->setContentsMargins(2, 0, 2, 0);
    m_listModel = new WallpaperListModel(m_program.List(), this);
    vdtListFiles1 = new ListFilesView(m_program.List(), *m_listModel, m_pictureWorkers,
        // Not through `this`: the view still lays itself out while the base
        // widget's destructor hides it, after this window's part is gone.
        [&program = m_program] { return program.CurrentSettings().ShowImages; }, listHolder);
    vdtListFiles1->FollowWallpaperChanges(m_program.Engine());
    // The view has its selection model only once it has a model. AnySelected and the
    // selectionChanged connection use this same object, so it must not be replaced later.
    m_listModel->BindSelection(*vdtListFiles1->selectionModel());
    listRow->addWidget(vdtListFiles1);
    column->addWidget(listHolder, 1);

    auto* bottom = new QFrame(central);
    bottom->setFixedHeight(31);
    bottom->setFrameShape(QFrame::NoFrame);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(0);
    auto* rule = new QFrame(bottom);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    bottomColumn->addWidget(rule);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 0);
    // The text is copied once; a later change to the action's text does not reach the button by
    // itself.
    btnAdd1 = new QPushButton((*m_commands)[Command::actAdd1].text(), bottom);
    btnAdd1->setObjectName(QStringLiteral("btnAdd1"));
    btnAdd1->setFixedSize(69, 21);
    QFont bold = btnAdd1->font();
    bold.setBold(true);
    btnAdd1->setFont(bold);
    btnCycle1 = new QPushButton((*m_commands)[Command::actCycle1].text(), bottom);
    btnCycle1->setObjectName(QStringLiteral("btnCycle1"));
    btnCycle1->setFixedSize(69, 21);
    QPalette navy = btnCycle1->palette();
    // Not for the disabled group: a disabled button must look disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        navy.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
    btnCycle1->setPalette(navy);
    buttons->addWidget(btnAdd1);
    buttons->addStretch(1);
    buttons->addWidget(btnCycle1);
    bottomColumn->addLayout(buttons, 1);
    column->addWidget(bottom);

    setCentralWidget(central);

    lblNoTray1 = new QLabel(
        QStringLiteral("No notification area found: start Vistrello again to bring this window back."), this);
    lblNoTray1->setObjectName(QStringLiteral("lblNoTray1"));
    lblNoTray1->setWordWrap(true);
    statusBar()->addWidget(lblNoTray1, 1);
    statusBar()->setSizeGripEnabled(false);
    // Stays hidden until ShowTrayApplied finds the icon wanted but no notification area.
    statusBar()->hide();
}

// Creates the timers without starting them. FormCreate starts tmrDefiniteDate1,
// StartDelayRequested starts tmrStart1, and tmrCycle1 is run by DisableCyclingApplied and
// SetCycleTimerRunning.
void TfrmMain1::CreateTimers()
{
    const auto make = [this](const char* name, int interval, bool singleShot) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        timer->setSingleShot(singleShot);
        // All on whole seconds, with the heartbeat: an idle program wakes
        // once a second for all of them together.
        timer->setTimerType(Qt::VeryCoarseTimer);
        return timer;
    };
    tmrCycle1 = make("tmrCycle1", 1000, false);
    tmrStart1 = make("tmrStart1", 5000, true);
    tmrDefiniteDate1 = make("tmrDefiniteDate1", 5000, false);
}

void TfrmMain1::ConnectCommands()
{
    const MainCommands& commands = *m_commands;
    const auto onTrigger = [this, &commands](Command command, void (TfrmMain1::*handler)()) {
        ConnectGuarded(&commands[command], &QAction::triggered, this, handler);
    };
    // Some handlers serve two commands, such as actClose1 and Close1 or actCycle1 and Cycle1, so a
    // change to one of them acts on both.
    onTrigger(Command::actSave1, &TfrmMain1::actSave1Execute);
    onTrigger(Command::actLoad1, &TfrmMain1::actLoad1Execute);
    onTrigger(Command::actClose1, &TfrmMain1::actClose1Execute);
    onTrigger(Command::Close1, &TfrmMain1::actClose1Execute);
    onTrigger(Command::actAdd1, &TfrmMain1::actAdd1Execute);
    onTrigger(Command::actAddFolder1, &TfrmMain1::actAddFolder1Execute);
    onTrigger(Command::actDelete1, &TfrmMain1::actDelete1Execute);
    onTrigger(Command::miClear1, &TfrmMain1::miClear1Click);
    onTrigger(Command::actClearNonExisting1, &TfrmMain1::actClearNonExisting1Execute);
    onTrigger(Command::Deletecurrentwallpaper1, &TfrmMain1::Deletecurrentwallpaper1Click);
    onTrigger(Command::actSetAsWallPaper1, &TfrmMain1::miSetaswallpaper1Click);
    onTrigger(Command::miSetaswallpaper1, &TfrmMain1::miSetaswallpaper1Click);
    onTrigger(Command::actEditImage1, &TfrmMain1::actEditImage1Execute);
    onTrigger(Command::actPreview1, &TfrmMain1::actPreview1Execute);
    onTrigger(Command::miPreview1, &TfrmMain1::actPreview1Execute);
    onTrigger(Command::actDisableCycling1, &TfrmMain1::actDisableCycling1Execute);
    onTrigger(Command::actShowTray1, &TfrmMain1::actShowTray1Execute);
    onTrigger(Command::Action1, &TfrmMain1::Action1Execute);
    onTrigger(Command::actContents1, &TfrmMain1::actContents1Execute);
    onTrigger(Command::actAbout1, &TfrmMain1::actAbout1Execute);
    onTrigger(Command::miStartwithWindows1, &TfrmMain1::miStartwithWindows1Click);
    onTrigger(Command::actCreateScreensaver1, &TfrmMain1::actCreateScreensaver1Execute);
    onTrigger(Command::actPreferences1, &TfrmMain1::actPreferences1Execute);
    onTrigger(Command::actCycle1, &TfrmMain1::actCycle1Execute);
    onTrigger(Command::Cycle1, &TfrmMain1::actCycle1Execute);
    onTrigger(Command::miPrevious1, &TfrmMain1::miPrevious1Click);
    onTrigger(Command::miShow1, &TfrmMain1::miShow1Click);
    // Goes through the action, so a disabled action also stops the button.
    ConnectGuarded(btnAdd1, &QPushButton::clicked, &commands[Command::actAdd1], [&commands] {
        commands[Command::actAdd1].trigger();
    });
    // Calls the handler directly, without asking the action: what counts is the button's own
    // enabled state, kept by ApplyListCommandStates and ApplySelectionStates.
    ConnectGuarded(btnCycle1, &QPushButton::clicked, this, &TfrmMain1::actCycle1Execute);
    m_functionKeyF9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    m_functionKeyF9->setObjectName(QStringLiteral("FunctionKeyF9"));
    ConnectGuarded(m_functionKeyF9, &QShortcut::activated, this, &TfrmMain1::FunctionKeyF9Pressed);
    // Enter in the list does what a double-click does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Works only while the list itself has the focus, so Enter keeps its usual meaning in
        // other widgets. Qt tells the main Enter key from the one on the number pad, hence the two
        // shortcuts.
        auto* enter = new QShortcut(QKeySequence(key), vdtListFiles1, nullptr, nullptr, Qt::WidgetShortcut);
        ConnectGuarded(enter, &QShortcut::activated, this, &TfrmMain1::vdtListFiles1DblClick);
    }
    // A restart ends the program through the real close, so the list is saved and the tray icon
    // removed on the way.
    SetRestart([this] { actClose1Execute(); });

    ConnectGuarded(tmrCycle1, &QTimer::timeout, this, &TfrmMain1::tmrCycle1Timer);
    ConnectGuarded(tmrStart1, &QTimer::timeout, this, &TfrmMain1::tmrStart1Timer);
    ConnectGuarded(tmrDefiniteDate1, &QTimer::timeout, this, &TfrmMain1::tmrDefiniteDate1Timer);

    ConnectGuarded(vdtListFiles1, &QAbstractItemView::clicked, this, &TfrmMain1::vdtListFiles1Click);
    ConnectGuarded(vdtListFiles1, &QAbstractItemView::doubleClicked, this, &TfrmMain1::vdtListFiles1DblClick);
    ConnectGuarded(vdtListFiles1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &TfrmMain1::vdtListFiles1Change);

    // Ending the desktop session or a termination signal ends the program
    // through quit: the list is saved as on a real close first.
    ConnectGuarded(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMain1::ApplicationEnding);
    // Only saves and leaves m_ended alone, because the end of a session can still be called off
    // after this request and the program then goes on as before.
    ConnectGuarded(qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager&) { m_listFiles->SaveListForClose(ListFileCommands::CloseKind::Unattended); });
}

// The second half of the start, run after the constructor. Settings come first, then the language
// menu and the list, then the first change of wallpaper if one is asked for, and last the window.
// Until m_creationDone is set at the end, a missing notification area is only noted, not acted on.
void TfrmMain1::FormCreate(bool configureRequest)
{
    // Started before the steps that can fail, so it runs even when the list does not load.
    tmrDefiniteDate1->start();
    const MainProgram::CreationStart start = m_program.BeginCreation();
    // Before the list: a list that fails to load ends the creation steps.
    m_languages->BuildLanguageMenu();
    m_program.LoadAtCreation();

    // The heartbeat is stopped first, so no timed tick can join the one change made here. When
    // CloseImmediatelyRun returns true, the rest is skipped: the window is not shown from here and
    // m_creationDone stays false.
    if (start.CloseImmediately) {
        tmrCycle1->stop();
        actCycle1Execute();
        // With the marker the program ends after the save dialog.
        if (m_program.CloseImmediatelyRun())
            return;
    }

    // Nobody has clicked; this sets the first enabled states of the commands and the cycle button
    // from the list just loaded.
    vdtListFiles1Click();
    // Otherwise the window stays hidden and the program starts with just its tray icon. The three
    // exceptions are a first start without settings, a request for the preferences, and an icon
    // that has nowhere to appear.
    if (!start.SettingsExisted || configureRequest || m_showForMissingTray)
        ShowWindow();
    // Once the event loop runs: the heartbeat must go on while the dialog is open.
    if (configureRequest)
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { ConfigureRequested(); }); });
    vdtListFiles1->RestoreColumnWidths(WindowPlacement(m_program.SettingsFile(), kPlacementKey));
    // The engine's current entry need not be in the list; Find then gives null and the tray is
    // told nothing.
    if (const ListEntry* current = m_program.List().Find(m_program.Engine().CurrentEntry()))
        m_tray->ShowPictureAtStart(current->Info.FileName);
    // Once the event loop runs, as the preferences above.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { m_listFiles->TellOfUnsavedList(); }); });
    // From here on ShowTrayApplied shows the window itself when the notification area is missing.
    m_creationDone = true;
}

void TfrmMain1::SetRestart(std::function<void()> restart)
{
    m_languages->SetRestart(std::move(restart));
}

// Runs after the preferences' OK, through the function given to SecondaryWindows. The widths are
// restored after Reinitialize, so that it cannot undo them.
void TfrmMain1::ReinitializeListView()
{
    vdtListFiles1->Reinitialize();
    vdtListFiles1->RestoreColumnWidths(WindowPlacement(m_program.SettingsFile(), kPlacementKey));
}

// --- Showing, hiding, closing ----------------------------------------------

void TfrmMain1::setVisible(bool visible)
{
    // Qt has no flag for it: the window manager reads the hint when the window is mapped.
    if (visible && !isVisible()) {
        // Null when Qt does not run on X11; the hint is then left out. Calling winId creates the
        // native window if there is none yet, so the hint is in place before the window is mapped
        // below.
        if (const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            platform::SetSkipTaskbar(x11->connection(), static_cast<std::uint32_t>(winId()));
    }
    QMainWindow::setVisible(visible);
}

// Serves an open window too: show has no effect then, while raise and activateWindow bring it to
// the front.
void TfrmMain1::ShowWindow()
{
    show();
    raise();
    activateWindow();
}

// FormCreate can end early with an error, before it reaches its own ShowWindow; this shows the
// window all the same.
void TfrmMain1::ShowAfterStartError()
{
    ShowWindow();
}

void TfrmMain1::miShow1Click()
{
    // A start delay still running is dropped, whether the window is about to be shown or hidden.
    tmrStart1->stop();
    if (isVisible())
        hide();
    else
        ShowWindow();
}

void TfrmMain1::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They are passed over here, as in hideEvent, so the command states change only when
    // the program itself shows or hides the window.
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TfrmMain1::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Only our own hiding counts: not the window manager's, not the program's end.
    if (!event->spontaneous() && !m_ended)
        RunGuarded([this] { FormHide(); });
}

void TfrmMain1::FormShow()
{
    m_commands->SetWindowShown(true);
}

void TfrmMain1::FormHide()
{
    // Also reached from the hide in closeEvent, after SaveListForClose has already run there.
    m_listFiles->OfferSaveOnHide();
    m_commands->SetWindowShown(false);
}

void TfrmMain1::closeEvent(QCloseEvent* event)
{
    // Quitting can send the window another close event. By then everything is saved and removed,
    // so it is accepted without doing the steps again; ignoring it could hold up the quit.
    if (m_ended) {
        event->accept();
        return;
    }
    m_preview->Close();
    // The list is saved on every close the user makes, including one that merely hides the window.
    m_listFiles->SaveListForClose(ListFileCommands::CloseKind::Attended);
    // Asks for the keys held down right now. The state of the last event received could be out of
    // date when the close comes from the window manager's button.
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (m_reallyClose || ctrl) {
        // Set before anything else, so that the hiding which follows does not offer to save again
        // and ApplicationEnding does not repeat the steps below.
        m_ended = true;
        m_program.DeleteWallPaperBmp();
        m_tray->SetVisible(false);
        event->accept();
        QCoreApplication::quit();
        return;
    }
    // The close is refused and the window hidden instead, which leads through hideEvent to
    // FormHide.
    event->ignore();
    hide();
    // The message is asked for only when there is an icon to show it from; FirstCloseToTrayMessage
    // may also return nothing.
    if (m_tray->IsVisible() && QSystemTrayIcon::isSystemTrayAvailable()) {
        if (const auto told = m_program.FirstCloseToTrayMessage())
            m_tray->ShowMessage(*told);
    }
}

void TfrmMain1::actClose1Execute()
{
    // Tells closeEvent that this close is meant to end the program, as holding Ctrl does for the
    // close button.
    m_reallyClose = true;
    close();
}

// Runs whenever the application quits. After a real close m_ended is already set and only open
// preferences are left to deal with. When a signal or the session's end came first, the remaining
// steps are done here, unattended.
void TfrmMain1::ApplicationEnding()
{
    // As with Cancel: what it did at once stays, and its rule list is saved.
    m_windows->CancelPreferences();
    if (m_ended)
        return;
    m_ended = true;
    m_listFiles->SaveListForClose(ListFileCommands::CloseKind::Unattended);
    m_program.DeleteWallPaperBmp();
    m_tray->SetVisible(false);
}

void TfrmMain1::contextMenuEvent(QContextMenuEvent* event)
{
    (*m_commands)[Menu::pmMenu1].popup(event->globalPos());
}

// --- Tray icon and popup menu ----------------------------------------------

PopupFacts TfrmMain1::PopupFactsNow() const
{
    // Gathered afresh on each call and not stored, so the menu sees the state of this moment. That
    // matters for what can change outside the program, such as the wallpaper file on disk or the
    // notification area.
    PopupFacts facts;
    facts.ListFocused = vdtListFiles1->hasFocus();
    facts.AnySelected = AnySelected();
    facts.CycleButtonEnabled = btnCycle1->isEnabled();
    facts.PreviewOpen = m_preview->IsOpen();
    const std::string& current = m_program.Engine().CurrentWallpaperFile();
    facts.CurrentWallpaperFileExists = !current.empty() && platform::FileExists(current);
    facts.ListEmpty = m_program.List().Empty();
    facts.DisableCycling = m_program.CurrentSettings().DisableCycling;
    facts.StartsWithSession = StartAtLogin::IsSet();
    facts.NotificationArea = QSystemTrayIcon::isSystemTrayAvailable();
    return facts;
}

// --- Settings effects --------------------------------------------------------

void TfrmMain1::DisableCyclingApplied(bool disabled)
{
    // The timer and the check mark follow the setting, whoever changed it. Setting the check mark
    // does not emit triggered, so this does not call actDisableCycling1Execute again.
    if (disabled)
        tmrCycle1->stop();
    else
        tmrCycle1->start();
    (*m_commands)[Command::actDisableCycling1].setChecked(disabled);
}

void TfrmMain1::ShowTrayApplied(bool shown)
{
    (*m_commands)[Command::actShowTray1].setChecked(shown);
    m_tray->SetVisible(shown);
    // Without a notification area the icon would leave no way in: the window stands in.
    const bool trayMissing = shown && !QSystemTrayIcon::isSystemTrayAvailable();
    // The note appears only when the icon is wanted and has no place. With the icon switched off
    // it stays hidden, notification area or not.
    statusBar()->setVisible(trayMissing);
    if (!trayMissing)
        return;
    // During creation the window is not ready to be shown, so the wish is kept for FormCreate,
    // which reads it after the list is loaded.
    if (m_creationDone)
        ShowWindow();
    else
        m_showForMissingTray = true;
}

void TfrmMain1::IntervalApplied(int)
{
    // The countdown is the core's; the title shows it at the next tick.
}

void TfrmMain1::StartDelayRequested()
{
    // Starting a timer that already runs begins its five seconds anew, so repeated requests still
    // end in a single timeout.
    tmrStart1->start();
}

void TfrmMain1::actDisableCycling1Execute()
{
    // Inverts the stored setting, not the action's check mark, which a click may already have
    // changed; DisableCyclingApplied sets the mark to match.
    m_program.SetDisableCycling(!m_program.CurrentSettings().DisableCycling);
}

void TfrmMain1::actShowTray1Execute()
{
    m_program.SettingsStore().SetShowTray(!m_program.CurrentSettings().ShowTray);
}

// --- The list ----------------------------------------------------------------

void TfrmMain1::BeginListUpdate()
{
    // Only painting is held back, and calls are not counted: the first EndListUpdate ends the
    // pause even after two calls here. Without one the list would stay frozen on screen.
    vdtListFiles1->setUpdatesEnabled(false);
}

void TfrmMain1::EndListUpdate()
{
    // Switching updates on again makes Qt repaint the view, so no separate call is needed.
    vdtListFiles1->setUpdatesEnabled(true);
}

// The count is always shown, but a state without a value leaves its commands as they are. With
// DeleteEnabled unset and CycleEnabled false, only the button is greyed. CycleEnabled concerns the
// button alone; the actCycle1 action is set in CommandStatesApplied.
void TfrmMain1::ApplyListCommandStates(const ListCommandStates& states)
{
    lblFiles1->setText(QString::number(states.Count));
    const MainCommands& commands = *m_commands;
    if (states.DeleteEnabled) {
        for (const Command command :
            {Command::actDelete1, Command::actSetAsWallPaper1, Command::miSetaswallpaper1, Command::actEditImage1})
            commands[command].setEnabled(*states.DeleteEnabled);
    }
    if (states.ClearNonExistingEnabled)
        commands[Command::actClearNonExisting1].setEnabled(*states.ClearNonExistingEnabled);
    if (states.CycleEnabled)
        btnCycle1->setEnabled(*states.CycleEnabled);
}

void TfrmMain1::ApplySelectionStates(bool selectionRuleMet)
{
    // An empty list rules out the selection commands whatever the caller passes. The cycle button
    // needs only a non-empty list: with 12 files and none selected, Delete is off and the button
    // is on.
    const bool enabled = selectionRuleMet && !m_program.List().Empty();
    const MainCommands& commands = *m_commands;
    for (const Command command :
        {Command::actDelete1, Command::actSetAsWallPaper1, Command::miSetaswallpaper1, Command::actEditImage1})
        commands[command].setEnabled(enabled);
    btnCycle1->setEnabled(!m_program.List().Empty());
}

bool TfrmMain1::AnySelected() const
{
    // The view's selection mirrors the entries' bits and knows without
    // counting them: a selection change costs the same in any list.
    return vdtListFiles1->selectionModel()->hasSelection();
}

void TfrmMain1::vdtListFiles1Click()
{
    ApplySelectionStates(AnySelected());
}

void TfrmMain1::vdtListFiles1Change()
{
    // From the selection alone: a row whose file is gone is the one most
    // worth deleting, from the keyboard too.
    ApplySelectionStates(AnySelected());
}

void TfrmMain1::FocusList()
{
    vdtListFiles1->setFocus();
}

std::string TfrmMain1::Caption() const
{
    return windowTitle().toStdString();
}

// Writes the same window title as SetTitle, so whichever was called last is what the user sees and
// what Caption returns.
void TfrmMain1::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

// --- Wallpaper commands ---------------------------------------------------------

void TfrmMain1::actEditImage1Execute()
{
    // A picture is data: a list file from elsewhere must not make this
    // start a script or a launcher.
    if (const auto path = m_program.SingleSelectedPath(); path && platform::IsPictureFileName(*path))
        VslTools::ShellOpen(*path, "", "", 1);
}

void TfrmMain1::FunctionKeyF9Pressed()
{
    // The shortcut is not tied to the action, so it has to check for itself that cycling is
    // allowed.
    if ((*m_commands)[Command::actCycle1].isEnabled())
        actCycle1Execute();
}

// --- Timers and the cycle engine's host -----------------------------------------

void TfrmMain1::SetTitle(const std::string& title)
{
    setWindowTitle(QString::fromStdString(title));
}

void TfrmMain1::CommandStatesApplied(bool cycleEnabled, bool previousEnabled)
{
    (*m_commands)[Command::actCycle1].setEnabled(cycleEnabled);
    (*m_commands)[Command::miPrevious1].setEnabled(previousEnabled);
}

void TfrmMain1::SetCycleTimerRunning(bool running)
{
    // Starting the timer while it runs restarts its interval, so the next tick comes a full second
    // after this call.
    if (running)
        tmrCycle1->start();
    else
        tmrCycle1->stop();
}

void TfrmMain1::StopStartDelay()
{
    tmrStart1->stop();
}

void TfrmMain1::ShowCountdown(int seconds, const std::string& pausedNote)
{
    m_windows->ShowCountdown(seconds, pausedNote);
}
