#include "main/ui/TfrmMain1.h"

#include "common/ListFile.h"
#include "common/Settings.h"
#include "common/VslTools.h"
#include "main/logic/ScreensaverInstall.h"
#include "main/logic/StartAtLogin.h"
#include "main/logic/Startup.h"
#include "main/ui/AddImageDialog.h"
#include "main/ui/ApplicationIcon.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/HelpWindow.h"
#include "main/ui/LanguageMenu.h"
#include "main/ui/ListFilesView.h"
#include "main/ui/MainCommands.h"
#include "main/ui/TfrmBrowse1.h"
#include "main/ui/PathText.h"
#include "main/ui/RememberedPlacement.h"
#include "main/ui/ScreensaverCommands.h"
#include "main/ui/TfrmAbout1.h"
#include "main/ui/TfrmOptions1.h"
#include "main/ui/TfrmPreview1.h"
#include "main/ui/WallpaperListModel.h"
#include "main/ui/WorkerPool.h"
#include "platform/desktop/X11Window.h"
#include "platform/fs/PathParts.h"
#include "platform/graphics/PictureFiles.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemFolder.h"
#include "platform/version/FileVersionInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

std::string FolderPart(const std::string& path)
{
    return std::string(platform::FolderPart(path));
}

// The user's pictures folder (user-dirs.dirs, as xdg-user-dir reads it), else home.
QString PicturesOrHome()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

Settings::ScreenSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0};
    const QSize physical = screen->geometry().size() * screen->devicePixelRatio();
    return {physical.width(), physical.height()};
}

} // namespace

TfrmMain1::TfrmMain1(std::string systemFolder, platform::Desktop& desktop, QWidget* parent)
    : QMainWindow(parent)
    , m_systemFolder(std::move(systemFolder))
    , m_settingsFile(m_systemFolder + std::string(Settings::kFileName))
    , m_text(m_systemFolder)
    , m_settings(m_settingsFile, *this)
    , m_listOperations(m_list, *this, m_settingsFile, m_text, m_systemFolder)
    , m_changer(m_settings.Values(), PrimaryScreenSize, desktop, m_systemFolder,
          [this](const std::string& path) { vdtListFiles1->FileFailedToDecode(path); })
    , m_engine(m_list, m_settings, m_text, *this, m_changer)
    , m_dateRules(m_settingsFile, [this] { actCycle1Execute(); })
    , m_commands(new MainCommands(*this))
    , m_languages(new LanguageMenu((*m_commands)[Menu::miSetLanguage1], *this, m_text, m_settingsFile, this))
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(QStringLiteral("Vistrello"));
    // A tool window has no taskbar button; close and maximise, no minimise.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(290, 428);
    setMinimumSize(290, 355);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    m_commands->FillMenuBar(*bar);
    m_tray = new TrayController(*m_commands, TrayIcon(), [this] { return PopupFactsNow(); }, this);
    setWindowIcon(ApplicationIcon());
    CreateLayout();
    CreateTimers();
    CreateDialogs();
    ConnectCommands();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    RememberPlacement(*this, m_settingsFile, kPlacementKey,
        [this](WindowPlacement& placement) { StoreListColumnWidths(placement); });
}

TfrmMain1::~TfrmMain1()
{
    delete m_preview;
    // They read the list, a member, which is gone before the window's children are.
    delete vdtListFiles1;
    delete m_listModel;
}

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
    m_listModel = new WallpaperListModel(m_list, this);
    m_pictureWorkers = new WorkerPool(this);
    vdtListFiles1 = new ListFilesView(m_list, *m_listModel, *m_pictureWorkers,
        [this] { return m_settings.Values().ShowImages; }, listHolder);
    vdtListFiles1->SetCurrentEntrySource([this] { return m_engine.CurrentEntry(); });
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
    statusBar()->hide();
}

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

void TfrmMain1::CreateDialogs()
{
    const QString filter = QStringLiteral("Vistrello Files (*.vrl)");
    dlgSave1 = new QFileDialog(this, QStringLiteral("Save Vistrello List"), PicturesOrHome(), filter);
    dlgSave1->setObjectName(QStringLiteral("dlgSave1"));
    dlgSave1->setAcceptMode(QFileDialog::AcceptSave);
    // As the platform's default: an existing file is replaced without a question.
    dlgSave1->setOption(QFileDialog::DontConfirmOverwrite);
    dlgSave1->setDefaultSuffix(QStringLiteral("vrl"));
    dlgSave1->selectFile(QString::fromUtf8(Settings::kDefaultListName.data(), Settings::kDefaultListName.size()));

    dlgOpen1 = new QFileDialog(this, QStringLiteral("Load a Vistrello List"), QString(), filter);
    dlgOpen1->setObjectName(QStringLiteral("dlgOpen1"));
    dlgOpen1->setAcceptMode(QFileDialog::AcceptOpen);
    // A mistyped name is refused in the dialog rather than loaded as an empty list.
    dlgOpen1->setFileMode(QFileDialog::ExistingFile);
    dlgOpen1->setDefaultSuffix(QStringLiteral("vrl"));
}

void TfrmMain1::ConnectCommands()
{
    const MainCommands& commands = *m_commands;
    const auto onTrigger = [this, &commands](Command command, void (TfrmMain1::*handler)()) {
        ConnectGuarded(&commands[command], &QAction::triggered, this, handler);
    };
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
    ConnectGuarded(btnAdd1, &QPushButton::clicked, &commands[Command::actAdd1], [&commands] {
        commands[Command::actAdd1].trigger();
    });
    ConnectGuarded(btnCycle1, &QPushButton::clicked, this, &TfrmMain1::actCycle1Execute);
    m_functionKeyF9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    m_functionKeyF9->setObjectName(QStringLiteral("FunctionKeyF9"));
    ConnectGuarded(m_functionKeyF9, &QShortcut::activated, this, &TfrmMain1::FunctionKeyF9Pressed);
    // Enter in the list does what a double-click does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), vdtListFiles1, nullptr, nullptr, Qt::WidgetShortcut);
        ConnectGuarded(enter, &QShortcut::activated, this, &TfrmMain1::vdtListFiles1DblClick);
    }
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
    ConnectGuarded(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SaveListForClose(CloseKind::Unattended); });
}

void TfrmMain1::FormCreate(bool configureRequest)
{
    // Asked before the load writes the file: a first start shows the window.
    const bool settingsExisted = platform::FileExists(m_systemFolder + std::string(Settings::kFileName));
    tmrDefiniteDate1->start();
    const bool closeImmediately = m_settings.ReadCreationSettings();
    // Before the list: a list that fails to load ends the creation steps.
    BuildLanguageMenu();
    LoadSettingsAndList(m_listOperations.ListPathAtStart());
    m_engine.WindowCreated();
    SettleCloseImmediatelyMarker(m_systemFolder, m_settingsFile);

    if (closeImmediately) {
        tmrCycle1->stop();
        actCycle1Execute();
        // With the marker the program ends after the save dialog.
        if (IsCloseImmediatelyRun(m_systemFolder, m_settingsFile))
            return;
    }

    m_versionText = platform::ReadFileVersionInfo(platform::ExecutablePath()).FileVersion;
    vdtListFiles1Click();
    if (!settingsExisted || configureRequest || m_showForMissingTray)
        ShowWindow();
    // Once the event loop runs: the heartbeat must go on while the dialog is open.
    if (configureRequest)
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { ConfigureRequested(); }); });
    SetListColumnWidths();
    // Most desktops still show the entry current when the program last ended.
    if (const ListEntry* current = m_list.Find(m_engine.CurrentEntry()); current && m_changer.LastChanged().empty())
        m_tray->ShowCurrentPicture(current->Info.FileName);
    m_creationDone = true;
}

std::string TfrmMain1::ListKeyOrDefault() const
{
    return m_settingsFile.ReadString(Settings::List.section, Settings::List.name, Settings::ListPathDefault(m_systemFolder));
}

void TfrmMain1::LoadSettingsAndList(const std::string& listPath)
{
    m_settings.LoadSettings();
    try {
        m_listOperations.LoadList(listPath, m_settings);
    } catch (const std::exception&) {
        m_engine.ListReplaced();
        throw;
    }
    m_engine.ListReplaced();
}

void TfrmMain1::BuildLanguageMenu()
{
    m_languages->BuildLanguageMenu();
}

void TfrmMain1::LanguageMenuClick(QAction* item)
{
    m_languages->LanguageMenuClick(item);
}

void TfrmMain1::SetRestart(std::function<void()> restart)
{
    m_languages->SetRestart(std::move(restart));
}

namespace {

std::string_view ColumnSet(bool showImages)
{
    return showImages ? "Images" : "Text";
}

} // namespace

void TfrmMain1::SetListColumnWidths()
{
    vdtListFiles1->ApplyColumnWidths();
    const WindowPlacement placement(m_settingsFile, kPlacementKey);
    const int columns = vdtListFiles1->model()->columnCount();
    if (const auto widths = placement.ColumnWidths(ColumnSet(m_settings.Values().ShowImages), columns)) {
        for (int column = 0; column < columns; ++column)
            vdtListFiles1->setColumnWidth(column, (*widths)[column]);
    }
}

void TfrmMain1::StoreListColumnWidths(WindowPlacement& placement) const
{
    std::vector<int> widths;
    for (int column = 0; column < vdtListFiles1->model()->columnCount(); ++column)
        widths.push_back(vdtListFiles1->columnWidth(column));
    placement.StoreColumnWidths(ColumnSet(m_settings.Values().ShowImages), widths);
}

void TfrmMain1::ReinitializeListView()
{
    vdtListFiles1->Reinitialize();
    SetListColumnWidths();
}

// --- Showing, hiding, closing ----------------------------------------------

void TfrmMain1::setVisible(bool visible)
{
    // Qt has no flag for it: the window manager reads the hint when the window is mapped.
    if (visible && !isVisible()) {
        if (const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            platform::SetSkipTaskbar(x11->connection(), static_cast<std::uint32_t>(winId()));
    }
    QMainWindow::setVisible(visible);
}

void TfrmMain1::ShowWindow()
{
    show();
    raise();
    activateWindow();
}

void TfrmMain1::ShowAfterStartError()
{
    ShowWindow();
}

void TfrmMain1::miShow1Click()
{
    tmrStart1->stop();
    if (isVisible())
        hide();
    else
        ShowWindow();
}

void TfrmMain1::showEvent(QShowEvent* event)
{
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
    if (ListKeyOrDefault().empty()) {
        // Only a failed save empties "List": the list is stored nowhere.
        const auto answer = QMessageBox::question(this, QApplication::applicationName(),
            QString::fromStdString(m_text.TranslateText("Do you want to save your list of wallpapers?", kMainForm)),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            actSave1Execute();
    }
    m_commands->SetWindowShown(false);
}

void TfrmMain1::SaveListForClose(CloseKind kind)
{
    // Shown, and the close goes on: a failing save must not keep the program from ending.
    RunGuarded([this, kind] {
        if (m_listOperations.SaveListOnClose(m_settings.Values()) != ListOperations::CloseSave::AskWhere)
            return;
        if (kind == CloseKind::Attended)
            actSave1Execute();
        else
            m_listOperations.SaveListAside(m_settings.Values());
    });
}

void TfrmMain1::DeleteWallPaperBmp()
{
    std::remove((m_systemFolder + std::string(VslTools::kWallPaperFileName)).c_str());
}

void TfrmMain1::closeEvent(QCloseEvent* event)
{
    if (m_ended) {
        event->accept();
        return;
    }
    if (m_preview) {
        m_preview->close();
        m_preview = nullptr;
    }
    SaveListForClose(CloseKind::Attended);
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (m_reallyClose || ctrl) {
        m_ended = true;
        DeleteWallPaperBmp();
        m_tray->SetVisible(false);
        event->accept();
        QCoreApplication::quit();
        return;
    }
    event->ignore();
    hide();
}

void TfrmMain1::actClose1Execute()
{
    m_reallyClose = true;
    close();
}

void TfrmMain1::ApplicationEnding()
{
    // As with Cancel: what it did at once stays, and its rule list is saved.
    if (m_options)
        m_options->reject();
    if (m_ended)
        return;
    m_ended = true;
    SaveListForClose(CloseKind::Unattended);
    DeleteWallPaperBmp();
    m_tray->SetVisible(false);
}

void TfrmMain1::contextMenuEvent(QContextMenuEvent* event)
{
    (*m_commands)[Menu::pmMenu1].popup(event->globalPos());
}

// --- Tray icon and popup menu ----------------------------------------------

void TfrmMain1::trayIcon1MouseDown(Qt::KeyboardModifiers modifiers)
{
    m_tray->trayIcon1MouseDown(modifiers);
}

void TfrmMain1::pmMenu1Popup()
{
    m_tray->pmMenu1Popup();
}

PopupFacts TfrmMain1::PopupFactsNow() const
{
    PopupFacts facts;
    facts.ListFocused = vdtListFiles1->hasFocus();
    facts.AnySelected = AnySelected();
    facts.CycleButtonEnabled = btnCycle1->isEnabled();
    facts.PreviewOpen = !m_preview.isNull();
    const std::string& current = m_engine.CurrentWallpaperFile();
    facts.CurrentWallpaperFileExists = !current.empty() && platform::FileExists(current);
    facts.ListEmpty = m_list.Empty();
    facts.DisableCycling = m_settings.Values().DisableCycling;
    facts.StartsWithSession = StartAtLogin::IsSet();
    return facts;
}

// --- Settings effects --------------------------------------------------------

void TfrmMain1::DisableCyclingApplied(bool disabled)
{
    if (disabled)
        tmrCycle1->stop();
    else
        tmrCycle1->start();
    (*m_commands)[Command::actDisableCycling1].setChecked(disabled);
    m_engine.AutoCyclingSwitched(disabled);
}

void TfrmMain1::ShowTrayApplied(bool shown)
{
    (*m_commands)[Command::actShowTray1].setChecked(shown);
    m_tray->SetVisible(shown);
    // Without a notification area the icon would leave no way in: the window stands in.
    const bool trayMissing = shown && !QSystemTrayIcon::isSystemTrayAvailable();
    statusBar()->setVisible(trayMissing);
    if (!trayMissing)
        return;
    if (m_creationDone)
        ShowWindow();
    else
        m_showForMissingTray = true;
}

void TfrmMain1::IntervalApplied(int seconds)
{
    m_engine.SetCountdown(seconds);
}

void TfrmMain1::StartDelayRequested()
{
    tmrStart1->start();
}

void TfrmMain1::actDisableCycling1Execute()
{
    m_settings.SetDisableCycling(!m_settings.Values().DisableCycling);
}

bool TfrmMain1::ChangeInProgress() const
{
    return m_engine.Busy();
}

bool TfrmMain1::CanGoBack() const
{
    return m_engine.PreviousEnabled() && m_engine.PreviousEntry() != kNoEntry;
}

InstanceStatus TfrmMain1::Status() const
{
    return {m_engine.CurrentWallpaperFile(), m_list.Count(), !m_settings.Values().DisableCycling,
        std::max(m_engine.Countdown(), 0)};
}

void TfrmMain1::Cycle()
{
    actCycle1Execute();
}

void TfrmMain1::Previous()
{
    miPrevious1Click();
}

void TfrmMain1::SetDisableCycling(bool disabled)
{
    m_settings.SetDisableCycling(disabled);
}

void TfrmMain1::actShowTray1Execute()
{
    m_settings.SetShowTray(!m_settings.Values().ShowTray);
}

// --- The list ----------------------------------------------------------------

void TfrmMain1::BeginListUpdate()
{
    vdtListFiles1->setUpdatesEnabled(false);
}

void TfrmMain1::EndListUpdate()
{
    vdtListFiles1->setUpdatesEnabled(true);
}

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
    const bool enabled = selectionRuleMet && !m_list.Empty();
    const MainCommands& commands = *m_commands;
    for (const Command command :
        {Command::actDelete1, Command::actSetAsWallPaper1, Command::miSetaswallpaper1, Command::actEditImage1})
        commands[command].setEnabled(enabled);
    btnCycle1->setEnabled(!m_list.Empty());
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
    // The row whose selection changed is the current one: Qt moves it first.
    const QModelIndex current = vdtListFiles1->currentIndex();
    if (m_preview && current.isValid() && vdtListFiles1->selectionModel()->isSelected(current)) {
        if (const ListEntry* entry = m_list.Find(m_listModel->IdAt(current)))
            m_preview->ShowPicture(entry->Info.FullPath);
    }
}

void TfrmMain1::vdtListFiles1DblClick()
{
    LetPendingMessagesRun();
    const auto selected = m_list.SelectedIds();
    if (selected.size() == 1)
        m_engine.ApplyEntry(selected.front());
}

void TfrmMain1::FocusList()
{
    vdtListFiles1->setFocus();
}

std::string TfrmMain1::Caption() const
{
    return windowTitle().toStdString();
}

void TfrmMain1::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

void TfrmMain1::AddedFiles(const std::vector<std::string>& added)
{
    if (!added.empty())
        m_engine.FileAdded(added.front());
}

void TfrmMain1::actAdd1Execute()
{
    AddImageDialog dialog(m_text, this);
    const std::string browsePath = Settings::Read(m_settingsFile, Settings::BrowsePath, Settings::Reader::Main);
    const QString browseFolder = FromPath(browsePath);
    dialog.setDirectory(!browsePath.empty() && QFileInfo(browseFolder).isDir() ? browseFolder : PicturesOrHome());
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(ToPath(file));
    if (paths.empty())
        return;
    const std::string folder = FolderPart(paths.front());
    AddedFiles(m_listOperations.AddFiles(std::move(paths)));
    Settings::Write(m_settingsFile, Settings::BrowsePath, folder);
}

void TfrmMain1::actAddFolder1Execute()
{
    if (m_browser) {
        m_browser->raise();
        m_browser->activateWindow();
        return;
    }
    m_browser = new TfrmBrowse1(
        [this](std::vector<std::string> paths) { AddedFiles(m_listOperations.AddFiles(std::move(paths))); }, m_text,
        this);
    m_browser->show();
}

std::size_t TfrmMain1::AddFiles(std::vector<std::string> paths)
{
    const auto added = m_listOperations.AddFiles(std::move(paths));
    AddedFiles(added);
    return added.size();
}

std::size_t TfrmMain1::AddFolder(const std::string& folder)
{
    const auto added = m_listOperations.AddFolder(folder);
    AddedFiles(added);
    return added.size();
}

void TfrmMain1::actDelete1Execute()
{
    m_listOperations.DeleteSelected();
    m_engine.EntriesRemoved();
}

void TfrmMain1::miClear1Click()
{
    if (const std::string question = m_listOperations.ClearAllQuestion(); !question.empty()
        && QMessageBox::question(this, QApplication::applicationName(), QString::fromStdString(question),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    m_listOperations.ClearAll();
    m_engine.EntriesRemoved();
}

void TfrmMain1::actClearNonExisting1Execute()
{
    m_listOperations.ClearNonExisting();
    m_engine.EntriesRemoved();
}

void TfrmMain1::Deletecurrentwallpaper1Click()
{
    BeginListUpdate();
    m_listOperations.DeleteCurrentWallpaper(m_engine.CurrentWallpaperFile());
    EndListUpdate();
    m_engine.EntriesRemoved();
}

void TfrmMain1::actSave1Execute()
{
    // The list in use is proposed; after a failed save ("List" emptied) the name chosen last.
    if (const std::string list = ListKeyOrDefault(); !list.empty())
        dlgSave1->selectFile(FromPath(list));
    if (dlgSave1->exec() != QDialog::Accepted || dlgSave1->selectedFiles().isEmpty())
        return;
    const QString chosen = dlgSave1->selectedFiles().front();
    // The dialog keeps the name chosen last for the rest of the run.
    dlgSave1->selectFile(chosen);
    if (m_listOperations.SaveReplacesUnreadList(ToPath(chosen))) {
        const QString question = QString::fromStdString(m_text.TranslateText(
            "%1 already exists, and the list shown was not read from it in full. Replace it?", kMainForm));
        if (QMessageBox::question(this, QApplication::applicationName(), question.arg(chosen),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    m_listOperations.SaveList(ToPath(chosen), m_settings.Values());
}

void TfrmMain1::actLoad1Execute()
{
    dlgOpen1->setDirectory(FromPath(FolderPart(ListKeyOrDefault())));
    if (dlgOpen1->exec() != QDialog::Accepted || dlgOpen1->selectedFiles().isEmpty())
        return;
    const QString chosen = dlgOpen1->selectedFiles().front();
    dlgOpen1->selectFile(chosen);
    if (m_listOperations.LoadDropsUnsavedChanges()) {
        const QString question = QString::fromStdString(m_text.TranslateText(
            "The list has changes that are not saved. Replace it with %1?", kMainForm));
        if (QMessageBox::question(this, QApplication::applicationName(), question.arg(chosen),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    try {
        LoadSettingsAndList(ToPath(chosen));
    } catch (const ListFileError& error) {
        ShowErrorBox(QString::fromStdString(m_text.TranslateText(error.what(), kMainForm)));
    }
}

// --- Wallpaper commands ---------------------------------------------------------

void TfrmMain1::actCycle1Execute()
{
    m_engine.Cycle();
}

void TfrmMain1::miPrevious1Click()
{
    m_engine.Previous();
}

void TfrmMain1::miSetaswallpaper1Click()
{
    const auto selected = m_list.SelectedIds();
    if (selected.size() == 1)
        m_engine.SetAsWallpaper(m_list.Find(selected.front())->Info.FullPath);
}

void TfrmMain1::SetAsWallpaper(const std::string& path)
{
    m_engine.SetAsWallpaper(path);
}

void TfrmMain1::actEditImage1Execute()
{
    const auto selected = m_list.SelectedIds();
    if (selected.size() != 1)
        return;
    const std::string& path = m_list.Find(selected.front())->Info.FullPath;
    // A picture is data: a list file from elsewhere must not make this
    // start a script or a launcher.
    if (platform::IsPictureFileName(path))
        VslTools::ShellOpen(path, "", "", 1);
}

void TfrmMain1::actPreview1Execute()
{
    if (m_preview) {
        m_preview->close();
        // It goes at the next turn of the event loop; it is closed now.
        m_preview = nullptr;
    } else {
        m_preview = new TfrmPreview1(*this, *m_pictureWorkers, m_text, this);
        if (RememberPlacement(*m_preview, m_settingsFile, "frmPreview1"))
            m_preview->KeepRestoredPlace();
        // Closed by any way (its own Close and close box too): no check mark.
        connect(m_preview, &QObject::destroyed, m_commands, [this, opened = m_preview.data()] {
            // Unless a new one opened while this one was on its way out.
            if (m_preview && m_preview != opened)
                return;
            for (const Command command : {Command::actPreview1, Command::miPreview1})
                (*m_commands)[command].setChecked(false);
        });
        m_preview->Open();
        // Where showing it made the preview the active window all the same.
        if (isVisible())
            activateWindow();
        FocusList();
    }
    for (const Command command : {Command::actPreview1, Command::miPreview1})
        (*m_commands)[command].setChecked(!m_preview.isNull());
}

std::size_t TfrmMain1::SelectedCount() const
{
    return m_list.SelectedCount();
}

std::optional<std::string> TfrmMain1::SingleSelectedPath() const
{
    const auto selected = m_list.SelectedIds();
    if (selected.size() != 1)
        return std::nullopt;
    return m_list.Find(selected.front())->Info.FullPath;
}

void TfrmMain1::DeleteSelected()
{
    actDelete1Execute();
}

void TfrmMain1::FunctionKeyF9Pressed()
{
    if ((*m_commands)[Command::actCycle1].isEnabled())
        actCycle1Execute();
}

// The web address Visit Website opens, set at build time; empty shows the user guide.
constexpr const char* kWebsiteAddress = VISTRELLO_WEBSITE;

void TfrmMain1::Action1Execute()
{
    if (kWebsiteAddress[0] == '\0')
        actContents1Execute();
    else
        VslTools::ShellOpen(kWebsiteAddress, "", "", 1);
}

void TfrmMain1::actContents1Execute()
{
    HelpWindow::Show(m_systemFolder, m_text, *this);
}

void TfrmMain1::actAbout1Execute()
{
    auto* about = new TfrmAbout1(m_text, m_versionText, kWebsiteAddress, this);
    about->exec();
}

void TfrmMain1::miStartwithWindows1Click()
{
    // The check mark follows the entry on disk the next time the menu opens.
    StartAtLogin::Toggle(platform::ExecutablePath());
}

void TfrmMain1::actCreateScreensaver1Execute()
{
    ScreensaverCommands::Install(this, m_text, kMainForm, ShippedScreensaver());
}

std::string TfrmMain1::ShippedScreensaver() const
{
    return platform::FindSystemFile(platform::SystemFoldersFor(m_systemFolder), "Driftglow.scr");
}

// --- Timers and the cycle engine's host -----------------------------------------

void TfrmMain1::tmrCycle1Timer()
{
    m_engine.CountdownTick();
}

void TfrmMain1::tmrStart1Timer()
{
    m_engine.StartDelayElapsed();
}

void TfrmMain1::tmrDefiniteDate1Timer()
{
    m_dateRules.Tick();
}

void TfrmMain1::LetPendingMessagesRun()
{
    QCoreApplication::processEvents();
}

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
    if (running)
        tmrCycle1->start();
    else
        tmrCycle1->stop();
}

void TfrmMain1::StopStartDelay()
{
    tmrStart1->stop();
}

void TfrmMain1::PictureRequestEnded()
{
    // The current entry may have moved; the tooltip follows only what the desktop took.
    vdtListFiles1->viewport()->update();
    if (const std::string& shown = m_changer.LastChanged(); !shown.empty())
        m_tray->ShowCurrentPicture(std::string(platform::NamePart(shown)));
}

void TfrmMain1::ShowCountdown(int seconds)
{
    if (m_options)
        m_options->ShowCountdown(seconds);
}

// --- Preferences ------------------------------------------------------------------

void TfrmMain1::actPreferences1Execute()
{
    OpenPreferences(PreferencesPage::BasicOptions);
}

void TfrmMain1::ConfigureRequested()
{
    OpenPreferences(PreferencesPage::Screensaver);
}

void TfrmMain1::OpenPreferences(PreferencesPage page)
{
    if (!m_options) {
        m_options = new TfrmOptions1(
            PreferencesServices{m_settingsFile, m_settings, m_text, m_systemFolder, PrimaryScreenSize(),
                [this] { ReinitializeListView(); },
                [] { return ScreensaverInstall::IsInstalled(); },
                [this] { ScreensaverCommands::Toggle(m_options, m_text, ShippedScreensaver()); }},
            this);
        m_options->ShowPage(page);
    } else if (page != PreferencesPage::BasicOptions) {
        m_options->ShowPage(page);
    }
    m_options->show();
    m_options->raise();
    m_options->activateWindow();
}

