/*
 * Runs the main window, which joins the picture list, the settings, the date rules and the cycle
 * engine. Commands arrive as QAction signals, and their handlers call m_listOperations or
 * m_engine; both hold a reference to this window, which offers them list refreshes, command
 * states, timers and the wallpaper change itself. The constructor only builds and connects;
 * FormCreate must follow it to load settings and list. m_list is the authority and the tree view a
 * copy in the same order, from which only the selection flows back. closeEvent and
 * ApplicationEnding share m_ended, so the ending is carried out once.
 */
#include "main/TfrmMain1.h"

#include "common/ListFile.h"
#include "common/Settings.h"
#include "common/VslTools.h"
#include "main/VistrelloApplication.h"
#include "main/logic/Startup.h"
#include "platform/registry/Registry.h"
#include "platform/system/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// The owner becomes the Qt parent and so deletes the action. The object name lets findChild reach
// it, and an ampersand in the caption marks the letter after it as the mnemonic.
QAction* MakeAction(QObject* owner, const char* name, const char* caption, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// A key shown beside an item but bound elsewhere: two commands on one key
// would make Qt run neither.
void ShowShortcutOnly(QAction* action)
{
    // With this context the key works only while a widget holding the action has the focus. An
    // action that sits only in a menu therefore still shows its key, but leaves the key press to
    // the other binding.
    action->setShortcutContext(Qt::WidgetShortcut);
}

// The std::string paths hold the file system's own bytes, so they are decoded as file names and
// not assumed to be UTF-8. Use this and ToPath wherever a path crosses between Qt and the rest of
// the program.
QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Reverse of FromPath, for names that come out of the file dialogs.
std::string ToPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Keeps the trailing slash: "/pics/a.jpg" gives "/pics/", and a bare "a.jpg" gives an empty
// string.
std::string FolderPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Edit Image hands the shell pictures only: a list file from elsewhere must
// not make it start a script or a launcher.
bool IsPictureFile(const std::string& path)
{
    const auto dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a folder: "/my.jpg/readme" has no
    // extension, although a dot was found.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The comparison is against lower case, so "A.JPG" passes. The extension alone decides; the
    // file is not opened.
    return extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "bmp";
}

// The application's icon: a framed landscape, drawn so that no file can be missing.
QIcon ApplicationIcon()
{
    QIcon icon;
    // One pixmap for each size, so that small icons are drawn to size and not scaled down from a
    // large one.
    for (const int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shapes are laid out on a grid of 16 by 16 units. At size 32 a unit is 2 pixels, so
        // the frame starts at (2, 4) and is 28 wide and 24 high.
        const qreal unit = size / 16.0;
        const QRectF frame(unit, 2 * unit, 14 * unit, 12 * unit);
        painter.setPen(QPen(QColor(0, 0, 128), unit));
        painter.setBrush(QColor(135, 190, 235));
        painter.drawRect(frame);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 210, 60));
        painter.drawEllipse(QPointF(11 * unit, 5.5 * unit), 1.6 * unit, 1.6 * unit);
        painter.setBrush(QColor(40, 140, 60));
        const QPointF hills[] = {{1.5 * unit, 13.5 * unit}, {6 * unit, 7 * unit}, {9 * unit, 10.5 * unit},
            {11 * unit, 9 * unit}, {14.5 * unit, 13.5 * unit}};
        painter.drawPolygon(hills, 5);
        // Painting has to end before the icon takes its copy: pixmaps share their data, and no
        // painter may still be active on it then.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// Members initialise in the order the class declares them, whatever the order here. m_settingsFile
// and m_text need a finished m_systemFolder, and m_engine needs m_settings for Values(), so the
// declarations must keep that order. The folder must end in a slash, since file names are appended
// to it directly. The helpers receive *this before any widget exists; a callback into the window
// before the Create functions have run would meet unset pointers.
TfrmMain1::TfrmMain1(std::string systemFolder, platform::Desktop& desktop, QWidget* parent)
    : QMainWindow(parent)
    , m_systemFolder(std::move(systemFolder))
    , m_desktop(desktop)
    , m_settingsFile(m_systemFolder + std::string(Settings::kFileName))
    , m_text(m_systemFolder)
    , m_settings(m_settingsFile, *this)
    , m_listOperations(m_list, *this, m_settingsFile, m_text, m_systemFolder)
    , m_engine(m_list, m_settings.Values(), m_text, *this)
    , m_dateRules(m_settingsFile, [this] { actCycle1Execute(); })
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(QStringLiteral("Vistrello"));
    // A tool window has no taskbar button; close and maximise, no minimise.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    // The program lives on in the tray while the window is closed, so closing it must not make Qt
    // quit. closeEvent calls quit itself when the end is meant.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(290, 428);
    setMinimumSize(290, 355);

    // The order matters: menus and buttons use the actions, the tray icon takes pmMenu1 from
    // CreateMenus, and ConnectCommands needs the actions, buttons, timers and list view in place.
    CreateActions();
    CreateMenus();
    CreateLayout();
    CreateTrayIcon();
    CreateTimers();
    CreateDialogs();
    ConnectCommands();

    // rect().center() is half the window's size, so subtracting it turns the screen's centre into
    // a top left corner. With the centre at (960, 540) and a 290 by 428 window, that is (960 -
    // 144, 540 - 213) = (816, 327).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmMain1::~TfrmMain1() = default;

// Builds the commands without connecting them; ConnectCommands does that. Several commands have
// two actions, one for the menu bar and one for the popup menu, whose captions or keys differ, so
// a change of state has to reach both.
void TfrmMain1::CreateActions()
{
    actSave1 = MakeAction(this, "actSave1", "&Save FileList...", QKeySequence(Qt::CTRL | Qt::Key_S));
    actLoad1 = MakeAction(this, "actLoad1", "L&oad FileList...", QKeySequence(Qt::CTRL | Qt::Key_L));
    actClose1 = MakeAction(this, "actClose1", "C&lose      ", QKeySequence(Qt::ALT | Qt::Key_F4));
    actAdd1 = MakeAction(this, "actAdd1", "&Add", QKeySequence(Qt::CTRL | Qt::Key_A));
    actAddFolder1 = MakeAction(this, "actAddFolder1", "Add &Folder");
    actDelete1 = MakeAction(this, "actDelete1", "&Delete selected", QKeySequence(Qt::Key_Delete));
    actClearNonExisting1 = MakeAction(this, "actClearNonExisting1", "C&lear non existing              ");
    // The preview window comes with its own issue; until then the command is off.
    actPreview1 = MakeAction(this, "actPreview1", "&Preview", QKeySequence(Qt::Key_F2));
    actPreview1->setEnabled(false);
    actSetAsWallPaper1 = MakeAction(this, "actSetAsWallPaper1", "Set as &Wallpaper", QKeySequence(Qt::Key_F9));
    // Off until the list has a suitable selection; ApplySelectionStates, ApplyListCommandStates
    // and pmMenu1Popup switch it afterwards.
    actSetAsWallPaper1->setEnabled(false);
    actEditImage1 = MakeAction(this, "actEditImage1", "&Edit Image       ");
    actEditImage1->setEnabled(false);
    // Installing the screensaver comes with its own issue.
    actCreateScreensaver1 = MakeAction(this, "actCreateScreensaver1", "&Create Screensaver");
    actCreateScreensaver1->setEnabled(false);
    actDisableCycling1 = MakeAction(this, "actDisableCycling1", "&Disable auto cycling");
    // Qt flips the mark by itself on a click. The handler works from the stored setting instead,
    // and DisableCyclingApplied sets the mark from the value it is given.
    actDisableCycling1->setCheckable(true);
    actDisableCycling1->setChecked(true);
    actShowTray1 = MakeAction(this, "actShowTray1", "Show &Tray");
    actShowTray1->setCheckable(true);
    actShowTray1->setChecked(true);
    actPreferences1 = MakeAction(this, "actPreferences1", "&Preferences", QKeySequence(Qt::Key_F4));
    // Only the Help menu shows it, with its trailing blanks.
    Action1 = MakeAction(this, "Action1", "Visit &Website...          ");
    actContents1 = MakeAction(this, "actContents1", "&Contents...          ", QKeySequence(Qt::Key_F1));
    actContents1->setVisible(false);
    actAbout1 = MakeAction(this, "actAbout1", "&About");
    // Sits in no menu. It supplies the caption of btnCycle1, and its enabled state decides whether
    // F9 may cycle.
    actCycle1 = MakeAction(this, "actCycle1", "&Cycle!", QKeySequence(Qt::Key_F9));

    miShow1 = MakeAction(this, "miShow1", "S&how");
    miClear1 = MakeAction(this, "miClear1", "Cl&ear All");
    miSetaswallpaper1 = MakeAction(this, "miSetaswallpaper1", "&Set as wallpaper", QKeySequence(Qt::Key_F9));
    miSetaswallpaper1->setEnabled(false);
    Deletecurrentwallpaper1
        = MakeAction(this, "Deletecurrentwallpaper1", "Delete current &wallpaper", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    miPreview1 = MakeAction(this, "miPreview1", "&Preview", QKeySequence(Qt::Key_F2));
    miPreview1->setCheckable(true);
    miPreview1->setEnabled(false);
    // Start with Windows shows its check mark; switching it comes with its own issue.
    miStartwithWindows1 = MakeAction(this, "miStartwithWindows1", "Start with &Windows");
    miStartwithWindows1->setCheckable(true);
    Cycle1 = MakeAction(this, "Cycle1", "&Cycle!", QKeySequence(Qt::Key_F9));
    miPrevious1 = MakeAction(this, "miPrevious1", "&Previous");
    miPrevious1->setEnabled(false);
    Close1 = MakeAction(this, "Close1", "C&lose", QKeySequence(Qt::ALT | Qt::Key_F4));

    // F9 is bound once (FunctionKeyF9Pressed); Alt+F4 and F2 by the menu bar's commands.
    for (QAction* action : {actCycle1, actSetAsWallPaper1, miSetaswallpaper1, Cycle1, Close1, miPreview1})
        ShowShortcutOnly(action);
    // Fires while this window is active, and FunctionKeyF9Pressed then chooses between setting the
    // selected picture and cycling.
    m_functionKeyF9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    m_functionKeyF9->setObjectName(QStringLiteral("FunctionKeyF9"));
    // The popup menu is not part of the window: its own keys are bound here.
    addAction(Deletecurrentwallpaper1);
}

// The menu bar and the popup menu share many action objects, so enabling or disabling one of those
// changes both places. pmMenu1 serves the tray icon as well as a right click in the window.
void TfrmMain1::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addActions({actSave1, actLoad1});
    file->addSeparator();
    file->addAction(actClose1);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addActions({actAdd1, actAddFolder1, actDelete1, actClearNonExisting1});

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->addActions({actPreview1, actSetAsWallPaper1});
    tools->addSeparator();
    tools->addAction(actEditImage1);
    tools->addSeparator();
    tools->addAction(actCreateScreensaver1);

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    options->addActions({actDisableCycling1, actShowTray1});
    options->addSeparator();
    options->addAction(actPreferences1);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addActions({Action1, actContents1});
    help->addSeparator();
    help->addAction(actAbout1);

    pmMenu1 = new QMenu(this);
    pmMenu1->setObjectName(QStringLiteral("pmMenu1"));
    pmMenu1->addAction(miShow1);
    // The default entry is drawn in bold; trayIcon1Activated triggers the same action on a double
    // click.
    pmMenu1->setDefaultAction(miShow1);
    pmMenu1->addSeparator();
    pmMenu1->addActions({actAdd1, actAddFolder1, actDelete1, miClear1, actClearNonExisting1});
    pmMenu1->addSeparator();
    pmMenu1->addActions({miSetaswallpaper1, Deletecurrentwallpaper1, miPreview1});
    pmMenu1->addSeparator();
    pmMenu1->addActions({actSave1, actLoad1});
    pmMenu1->addSeparator();
    Options1 = pmMenu1->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    Options1->addActions({actDisableCycling1, actShowTray1, miStartwithWindows1});
    Options1->addSeparator();
    Options1->addAction(actPreferences1);
    miSetLanguage1 = Options1->addMenu(QStringLiteral("Set &Language"));
    miSetLanguage1->setObjectName(QStringLiteral("miSetLanguage1"));
    Options1->addSeparator();
    Options1->addAction(actCreateScreensaver1);
    pmMenu1->addActions({Cycle1, miPrevious1});
    pmMenu1->addSeparator();
    pmMenu1->addAction(Close1);
    // aboutToShow comes before the menu appears, whether the tray icon or contextMenuEvent opened
    // it, so the entries are brought up to date in one place.
    connect(pmMenu1, &QMenu::aboutToShow, this, &TfrmMain1::pmMenu1Popup);
}

// Stacks three strips: the count line of 19 pixels, the list, and the button row of 31 pixels.
// Only the list has a stretch factor, so it takes all the height gained when the window grows.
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
    vdtListFiles1 = new QTreeView(listHolder);
    vdtListFiles1->setObjectName(QStringLiteral("vdtListFiles1"));
    vdtListFiles1->setRootIsDecorated(false);
    // Spares the view from measuring each row in a long list; it holds only as long as all rows
    // have the same height.
    vdtListFiles1->setUniformRowHeights(true);
    vdtListFiles1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vdtListFiles1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vdtListFiles1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the view pass a right click on to its parent, where contextMenuEvent opens pmMenu1.
    vdtListFiles1->setContextMenuPolicy(Qt::NoContextMenu);
    // Row numbers in this model equal positions in m_list, which SelectionToList and
    // vdtListFiles1Change rely on. Sorting or filtering the view's model would break that.
    m_listModel = new QStandardItemModel(0, 2, this);
    m_listModel->setHorizontalHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Path")});
    vdtListFiles1->setModel(m_listModel);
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
    // The buttons copy their captions from the actions once; a later change of an action's text
    // does not reach them.
    btnAdd1 = new QPushButton(actAdd1->text(), bottom);
    btnAdd1->setObjectName(QStringLiteral("btnAdd1"));
    btnAdd1->setFixedSize(69, 21);
    QFont bold = btnAdd1->font();
    bold.setBold(true);
    btnAdd1->setFont(bold);
    btnCycle1 = new QPushButton(actCycle1->text(), bottom);
    btnCycle1->setObjectName(QStringLiteral("btnCycle1"));
    btnCycle1->setFixedSize(69, 21);
    QPalette navy = btnCycle1->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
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
    // Stays hidden until ShowTrayApplied finds that the tray icon is wanted but there is no
    // notification area.
    statusBar()->hide();
}

// The icon is created hidden; ShowTrayApplied makes it visible according to the settings. Its
// context menu must exist by now.
void TfrmMain1::CreateTrayIcon()
{
    trayIcon1 = new QSystemTrayIcon(ApplicationIcon(), this);
    trayIcon1->setObjectName(QStringLiteral("trayIcon1"));
    trayIcon1->setContextMenu(pmMenu1);
    trayIcon1->setToolTip(QStringLiteral("Vistrello"));
    setWindowIcon(trayIcon1->icon());
    connect(trayIcon1, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) { trayIcon1Activated(static_cast<int>(reason)); });
}

// Only creates the timers. FormCreate starts tmrDefiniteDate1, StartDelayRequested starts
// tmrStart1, and DisableCyclingApplied or SetCycleTimerRunning controls tmrCycle1.
void TfrmMain1::CreateTimers()
{
    const auto make = [this](const char* name, int interval, bool singleShot) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        timer->setSingleShot(singleShot);
        return timer;
    };
    // Intervals are in milliseconds: the countdown ticks every second, the start delay fires once
    // after five seconds, and the date rules are looked at every five seconds.
    tmrCycle1 = make("tmrCycle1", 1000, false);
    tmrStart1 = make("tmrStart1", 5000, true);
    tmrDefiniteDate1 = make("tmrDefiniteDate1", 5000, false);
}

// These two dialogs live as long as the window, so they can keep the last chosen name; the one in
// actAdd1Execute is made anew for each use.
void TfrmMain1::CreateDialogs()
{
    const QString filter = QStringLiteral("Vistrello Files (*.vrl)");
    dlgSave1 = new QFileDialog(this, QStringLiteral("Save Vistrello List"), QString(), filter);
    dlgSave1->setObjectName(QStringLiteral("dlgSave1"));
    dlgSave1->setAcceptMode(QFileDialog::AcceptSave);
    // As the platform's default: an existing file is replaced without a question.
    dlgSave1->setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets one: "mine" becomes "mine.vrl".
    dlgSave1->setDefaultSuffix(QStringLiteral("vrl"));
    // The size is passed along because a string view need not end in a null character.
    dlgSave1->selectFile(QString::fromUtf8(Settings::kDefaultListName.data(), Settings::kDefaultListName.size()));

    dlgOpen1 = new QFileDialog(this, QStringLiteral("Load a Vistrello List"), QString(), filter);
    dlgOpen1->setObjectName(QStringLiteral("dlgOpen1"));
    dlgOpen1->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts the name of a file that does not exist, so the loading code has to deal
    // with that case.
    dlgOpen1->setFileMode(QFileDialog::AnyFile);
    dlgOpen1->setDefaultSuffix(QStringLiteral("vrl"));
}

void TfrmMain1::ConnectCommands()
{
    // Goes through the action, so a disabled action would also stop the button. btnCycle1 calls
    // its handler directly and therefore has an enabled state of its own, set along with the
    // list's.
    connect(btnAdd1, &QPushButton::clicked, actAdd1, &QAction::trigger);
    connect(btnCycle1, &QPushButton::clicked, this, &TfrmMain1::actCycle1Execute);

    connect(actSave1, &QAction::triggered, this, &TfrmMain1::actSave1Execute);
    connect(actLoad1, &QAction::triggered, this, &TfrmMain1::actLoad1Execute);
    connect(actClose1, &QAction::triggered, this, &TfrmMain1::actClose1Execute);
    connect(Close1, &QAction::triggered, this, &TfrmMain1::actClose1Execute);
    connect(actAdd1, &QAction::triggered, this, &TfrmMain1::actAdd1Execute);
    connect(actAddFolder1, &QAction::triggered, this, &TfrmMain1::actAddFolder1Execute);
    connect(actDelete1, &QAction::triggered, this, &TfrmMain1::actDelete1Execute);
    connect(miClear1, &QAction::triggered, this, &TfrmMain1::miClear1Click);
    connect(actClearNonExisting1, &QAction::triggered, this, &TfrmMain1::actClearNonExisting1Execute);
    connect(Deletecurrentwallpaper1, &QAction::triggered, this, &TfrmMain1::Deletecurrentwallpaper1Click);
    connect(actSetAsWallPaper1, &QAction::triggered, this, &TfrmMain1::miSetaswallpaper1Click);
    connect(miSetaswallpaper1, &QAction::triggered, this, &TfrmMain1::miSetaswallpaper1Click);
    connect(actEditImage1, &QAction::triggered, this, &TfrmMain1::actEditImage1Execute);
    // triggered comes from a user's choice or trigger(), not from setChecked. The code that sets
    // the check marks can therefore do so without running these handlers again.
    connect(actDisableCycling1, &QAction::triggered, this, &TfrmMain1::actDisableCycling1Execute);
    connect(actShowTray1, &QAction::triggered, this, &TfrmMain1::actShowTray1Execute);
    connect(Action1, &QAction::triggered, this, &TfrmMain1::Action1Execute);
    connect(actAbout1, &QAction::triggered, this, &TfrmMain1::actAbout1Execute);
    connect(actCycle1, &QAction::triggered, this, &TfrmMain1::actCycle1Execute);
    connect(Cycle1, &QAction::triggered, this, &TfrmMain1::actCycle1Execute);
    connect(miPrevious1, &QAction::triggered, this, &TfrmMain1::miPrevious1Click);
    connect(miShow1, &QAction::triggered, this, &TfrmMain1::miShow1Click);
    connect(m_functionKeyF9, &QShortcut::activated, this, &TfrmMain1::FunctionKeyF9Pressed);
    // The language menu is built by its own issue; until then it stays off.
    miSetLanguage1->menuAction()->setEnabled(false);

    connect(tmrCycle1, &QTimer::timeout, this, &TfrmMain1::tmrCycle1Timer);
    connect(tmrStart1, &QTimer::timeout, this, &TfrmMain1::tmrStart1Timer);
    connect(tmrDefiniteDate1, &QTimer::timeout, this, &TfrmMain1::tmrDefiniteDate1Timer);

    connect(vdtListFiles1, &QAbstractItemView::clicked, this, &TfrmMain1::vdtListFiles1Click);
    connect(vdtListFiles1, &QAbstractItemView::doubleClicked, this, &TfrmMain1::vdtListFiles1DblClick);
    // setModel in CreateLayout created this selection model. Giving the view another model would
    // replace it and lose this connection.
    connect(vdtListFiles1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &TfrmMain1::vdtListFiles1Change);

    // Ending the desktop session or a termination signal ends the program
    // through quit: the list is saved as on a real close first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMain1::ApplicationEnding);
    // Only saves, since a session end can still be cancelled and the program would then run on.
    // The remaining cleanup waits for aboutToQuit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SaveListForClose(); });
}

// Second half of the start, to be called after the constructor. The settings come first because
// they hold the list's path and how to load it; the engine hears of the window once the list is
// there. An exception from loading leaves this function early, with m_creationDone still false.
void TfrmMain1::FormCreate(bool configureRequest)
{
    tmrDefiniteDate1->start();
    const bool closeImmediately = m_settings.ReadCreationSettings();
    LoadSettingsAndList(ListKeyOrDefault());
    m_engine.WindowCreated();
    SettleCloseImmediatelyMarker(m_systemFolder, m_settingsFile);

    // For a run that changes the wallpaper once: the countdown is stopped so that it cannot cycle
    // a second time, and one cycle is made at once. If the marker check then holds, the function
    // returns with the window still hidden.
    if (closeImmediately) {
        tmrCycle1->stop();
        actCycle1Execute();
        // With the marker the program ends after the save dialog.
        if (IsCloseImmediatelyRun(m_systemFolder, m_settingsFile))
            return;
    }

    // No click took place; this gives the commands their first state from the freshly loaded list.
    vdtListFiles1Click();
    const bool settingsExisted = platform::FileExists(m_systemFolder + std::string(Settings::kFileName));
    // Otherwise the program starts without its window. m_showForMissingTray was set by
    // ShowTrayApplied if no notification area was found during loading.
    if (!settingsExisted || configureRequest || m_showForMissingTray)
        ShowWindow();
    SetListColumnWidths();
    // From here on ShowTrayApplied may open the window directly when the tray is missing.
    m_creationDone = true;
}

// The default path applies when the key is absent. FormHide reads an empty result as a list
// without a file, so do not replace an empty value by the default here.
std::string TfrmMain1::ListKeyOrDefault() const
{
    return m_settingsFile.ReadString(Settings::List.section, Settings::List.name, Settings::ListPathDefault(m_systemFolder));
}

// Used at the start and by actLoad1Execute. The settings are read again before each list, because
// LoadList works with their values.
void TfrmMain1::LoadSettingsAndList(const std::string& listPath)
{
    m_settings.LoadSettings();
    try {
        m_listOperations.LoadList(listPath, m_settings.Values());
    } catch (...) {
        // Loading can fail after some entries were stored, so the engine must learn of the changed
        // list on this path too. The error then goes on to the caller.
        m_engine.ListReplaced();
        throw;
    }
    m_engine.ListReplaced();
}

void TfrmMain1::SetListColumnWidths()
{
    // The name column is 105 pixels wide with ShowImages and 200 without.
    vdtListFiles1->setColumnWidth(0, m_settings.Values().ShowImages ? 105 : 200);
    vdtListFiles1->setColumnWidth(1, 250);
}

// --- Showing, hiding, closing ----------------------------------------------

void TfrmMain1::ShowWindow()
{
    // show() does nothing for a window that is already open, so raise() puts it above the others
    // and activateWindow() asks for the keyboard focus.
    show();
    raise();
    activateWindow();
}

// Shows or hides the window, from the menu or a double click on the tray icon. It also cancels a
// start delay still running, so StartDelayElapsed is not called for it later.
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
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Only a show made by the program changes the menu caption.
    if (!event->spontaneous())
        FormShow();
}

// closeEvent sets m_ended before it accepts, so the hiding that follows an accepted close does not
// bring up FormHide's question.
void TfrmMain1::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Only our own hiding counts: not the window manager's, not the program's end.
    if (!event->spontaneous() && !m_ended)
        FormHide();
}

void TfrmMain1::FormShow()
{
    // The entry names what the next click will do, so it reads Hide while the window is open. The
    // lookup key includes the ampersand.
    miShow1->setText(QString::fromStdString(m_text.TranslateText("&Hide", kMainForm)));
}

// Runs when the window is already hidden. Answering No, or cancelling the save dialog, does not
// bring it back, and the list then stays in memory only.
void TfrmMain1::FormHide()
{
    if (ListKeyOrDefault().empty()) {
        // Only a failed save empties "List": the list is stored nowhere.
        const auto answer = QMessageBox::question(this, QApplication::applicationName(),
            QStringLiteral("Do you want to save your list of wallpapers?"), QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            actSave1Execute();
    }
    miShow1->setText(QString::fromStdString(m_text.TranslateText("S&how", kMainForm)));
}

// Called for each close request, including those that only hide the window, and when the session
// asks for data to be committed. It can therefore run many times before the program ends.
void TfrmMain1::SaveListForClose()
{
    try {
        m_listOperations.SaveListOnClose(m_settings.Values());
    } catch (const std::exception& error) {
        // Shown, and the close goes on: a failing save must not keep the program from ending.
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

void TfrmMain1::DeleteWallPaperBmp()
{
    // The result is ignored, so a bitmap that was never written is no error.
    std::remove((m_systemFolder + std::string(VslTools::kWallPaperFileName)).c_str());
}

// Saves the list first in any case, then either ends the program or hides the window. The end
// needs m_reallyClose from actClose1Execute or the Ctrl key held down; a plain click on the close
// button only hides.
void TfrmMain1::closeEvent(QCloseEvent* event)
{
    // Quitting can close the windows once more. The work is done by then, and refusing that event
    // could hold up the end.
    if (m_ended) {
        event->accept();
        return;
    }
    SaveListForClose();
    // Asks the window system for the keys held right now, since the modifiers of the last event Qt
    // handled may be out of date.
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (m_reallyClose || ctrl) {
        // Set before quit(), which leads to aboutToQuit: ApplicationEnding then sees the flag and
        // does not save again.
        m_ended = true;
        DeleteWallPaperBmp();
        trayIcon1->hide();
        event->accept();
        QCoreApplication::quit();
        return;
    }
    // Without ignore() Qt would go on with the close. The hide() leads through hideEvent to
    // FormHide, which may ask about an unsaved list.
    event->ignore();
    hide();
}

// The flag has to be set before close(), because closeEvent reads it to tell a real end from
// hiding.
void TfrmMain1::actClose1Execute()
{
    m_reallyClose = true;
    close();
}

// Covers the endings that do not pass through a real close, such as a termination signal. If
// closeEvent has already ended the program, nothing is left to do.
void TfrmMain1::ApplicationEnding()
{
    if (m_ended)
        return;
    m_ended = true;
    SaveListForClose();
    DeleteWallPaperBmp();
    trayIcon1->hide();
}

void TfrmMain1::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once and wants screen coordinates, hence the global position.
    pmMenu1->popup(event->globalPos());
}

// --- Tray icon and popup menu ----------------------------------------------

void TfrmMain1::trayIcon1Activated(int reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        // Triggers the action that is also the popup menu's default entry, so both behave alike.
        miShow1->trigger();
        break;
    // A plain click does nothing here; trayIcon1MouseDown acts only if Ctrl or Alt is held. For
    // Context, Qt opens the menu by itself.
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Context:
        trayIcon1MouseDown(QGuiApplication::queryKeyboardModifiers());
        break;
    default:
        break;
    }
}

// Ctrl cycles and Alt goes back one picture. With both held, both run, in that order.
void TfrmMain1::trayIcon1MouseDown(Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier))
        actCycle1Execute();
    // The handler is called directly, which bypasses the action, so its enabled state is checked
    // here.
    if (modifiers.testFlag(Qt::AltModifier) && miPrevious1->isEnabled())
        miPrevious1Click();
}

// Brings the entries in line with the list, the engine and the settings just before the menu
// appears. The menu bar shares some of these actions, so their new state holds there too.
void TfrmMain1::pmMenu1Popup()
{
    const bool listFocused = vdtListFiles1->hasFocus();
    // Commands on the selection need the focus in the list as well, so a menu opened from the tray
    // while another program is active has them greyed out.
    const bool selectionCommands = listFocused && m_list.SelectedCount() >= 1;
    actDelete1->setEnabled(selectionCommands);
    actClearNonExisting1->setVisible(listFocused);
    actSetAsWallPaper1->setEnabled(selectionCommands);
    miSetaswallpaper1->setEnabled(selectionCommands);
    actEditImage1->setEnabled(selectionCommands);
    Cycle1->setEnabled(btnCycle1->isEnabled());
    // The preview window does not exist yet: never open.
    miPreview1->setChecked(false);
    // The picture may have been removed from disk since it was set, so a remembered path is not
    // enough.
    Deletecurrentwallpaper1->setEnabled(
        !m_engine.CurrentWallpaperFile().empty() && platform::FileExists(m_engine.CurrentWallpaperFile()));
    miClear1->setEnabled(!m_list.Empty());
    actDisableCycling1->setChecked(m_settings.Values().DisableCycling);
    // If the key cannot be opened, the check mark keeps its last state.
    if (const auto run = platform::RegistryKey::Open(platform::kRunKey, false))
        miStartwithWindows1->setChecked(run->ValueExists("Vistrello"));
}

// --- Settings effects --------------------------------------------------------

void TfrmMain1::DisableCyclingApplied(bool disabled)
{
    // start() on a running timer begins its one second interval again; the countdown itself
    // belongs to the engine and is not touched.
    if (disabled)
        tmrCycle1->stop();
    else
        tmrCycle1->start();
    actDisableCycling1->setChecked(disabled);
}

// Applies the setting and handles the case that the icon is wanted but cannot appear. The status
// bar then shows lblNoTray1, and it disappears again once the icon is available or no longer
// wanted.
void TfrmMain1::ShowTrayApplied(bool shown)
{
    actShowTray1->setChecked(shown);
    trayIcon1->setVisible(shown);
    // Without a notification area the icon would leave no way in: the window stands in.
    const bool trayMissing = shown && !QSystemTrayIcon::isSystemTrayAvailable();
    statusBar()->setVisible(trayMissing);
    if (!trayMissing)
        return;
    // While FormCreate is still loading, the wish to show the window is only noted, and FormCreate
    // acts on it at the end.
    if (m_creationDone)
        ShowWindow();
    else
        m_showForMissingTray = true;
}

void TfrmMain1::IntervalApplied(int seconds)
{
    // The engine keeps the remaining time and is driven by tmrCycle1Timer; this only hands it the
    // new value.
    m_engine.SetCountdown(seconds);
}

void TfrmMain1::StartDelayRequested()
{
    // Fires once after five seconds, unless miShow1Click or StopStartDelay stops it. Calling this
    // again starts the five seconds anew.
    tmrStart1->start();
}

void TfrmMain1::actDisableCycling1Execute()
{
    // Negates the stored setting, not the check mark Qt has just flipped, so a mark out of step
    // with the setting cannot store the wrong value.
    m_settings.SetDisableCycling(!m_settings.Values().DisableCycling);
}

void TfrmMain1::actShowTray1Execute()
{
    m_settings.SetShowTray(!m_settings.Values().ShowTray);
}

// --- The list ----------------------------------------------------------------

void TfrmMain1::BeginListUpdate()
{
    // Each call needs an EndListUpdate, or the list stays unpainted. It is a switch and not a
    // counter: in nested pairs the inner end already turns painting on.
    vdtListFiles1->setUpdatesEnabled(false);
}

void TfrmMain1::EndListUpdate()
{
    // Rebuilt before painting resumes, so the emptied view in between is not drawn.
    RefreshListView();
    vdtListFiles1->setUpdatesEnabled(true);
}

// Throws all rows away and builds them from m_list in its order, one row for each entry, then
// restores the selection from the entries' own flags.
void TfrmMain1::RefreshListView()
{
    // Removing rows and selecting both emit selectionChanged. Without this flag
    // vdtListFiles1Change would copy the half-built selection into m_list and wipe the flags that
    // are still to be read.
    m_refreshingList = true;
    m_listModel->removeRows(0, m_listModel->rowCount());
    QItemSelection selection;
    for (const ListEntry& entry : m_list.Entries()) {
        auto* name = new QStandardItem(FromPath(entry.Info.FileName));
        name->setData(QVariant::fromValue<qulonglong>(entry.Id), Qt::UserRole);
        m_listModel->appendRow({name, new QStandardItem(FromPath(entry.Info.FullPath))});
        if (entry.Selected()) {
            const int row = m_listModel->rowCount() - 1;
            selection.select(m_listModel->index(row, 0), m_listModel->index(row, 1));
        }
    }
    // Applied in one step after all rows exist, which replaces the old selection and avoids a
    // signal for each row.
    vdtListFiles1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_refreshingList = false;
}

// Copies the selection from the view to the list, the opposite direction of RefreshListView. It
// pairs rows with entries by position, so the view must be up to date when it runs.
void TfrmMain1::SelectionToList()
{
    const QItemSelectionModel* selection = vdtListFiles1->selectionModel();
    for (std::size_t row = 0; row < m_list.Count(); ++row)
        m_list.At(row).SetSelected(selection->isRowSelected(static_cast<int>(row), QModelIndex()));
}

void TfrmMain1::ApplyListCommandStates(const ListCommandStates& states)
{
    lblFiles1->setText(QString::number(states.Count));
    // The optional states are applied only if they hold a value; an unset one leaves its commands
    // as they are, while the count is always shown.
    if (states.DeleteEnabled) {
        for (QAction* action : {actDelete1, actSetAsWallPaper1, miSetaswallpaper1, actEditImage1})
            action->setEnabled(*states.DeleteEnabled);
    }
    if (states.ClearNonExistingEnabled)
        actClearNonExisting1->setEnabled(*states.ClearNonExistingEnabled);
    if (states.CycleEnabled)
        btnCycle1->setEnabled(*states.CycleEnabled);
}

// The callers differ in how many rows they ask for and pass the outcome in. An empty list switches
// the commands off whatever that outcome is, and the cycle button depends on the list alone.
void TfrmMain1::ApplySelectionStates(bool selectionRuleMet)
{
    const bool enabled = selectionRuleMet && !m_list.Empty();
    for (QAction* action : {actDelete1, actSetAsWallPaper1, miSetaswallpaper1, actEditImage1})
        action->setEnabled(enabled);
    btnCycle1->setEnabled(!m_list.Empty());
}

// Asks for at least one selected row, while vdtListFiles1Change asks for exactly one. A mouse
// click changes the selection before clicked is emitted, so this handler decides last: two rows
// picked by mouse leave the commands on, two picked by keyboard switch them off.
void TfrmMain1::vdtListFiles1Click()
{
    ApplySelectionStates(m_list.SelectedCount() >= 1);
}

void TfrmMain1::vdtListFiles1Change()
{
    if (m_refreshingList)
        return;
    // Must come before the count below, which is taken from the flags in m_list and not from the
    // view.
    SelectionToList();
    // The current row is the one with the keyboard focus. If there is none, or its picture is
    // missing on disk, the commands keep their state, though the selection has already been
    // stored.
    const QModelIndex changed = vdtListFiles1->currentIndex();
    if (!changed.isValid() || static_cast<std::size_t>(changed.row()) >= m_list.Count()
        || !platform::FileExists(m_list.At(static_cast<std::size_t>(changed.row())).Info.FullPath))
        return;
    ApplySelectionStates(m_list.SelectedCount() == 1);
}

void TfrmMain1::vdtListFiles1DblClick()
{
    // Waiting events may still change the selection or the list, so the selected ids are read only
    // after they have run.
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

void TfrmMain1::AddedFiles(std::vector<std::string>& paths)
{
    // A copy that AddFiles may change. The comparison afterwards shows whether it did, and only
    // then is the engine told of the new file.
    std::string currentWallpaperFile = m_engine.CurrentWallpaperFile();
    m_listOperations.AddFiles(paths, currentWallpaperFile);
    if (currentWallpaperFile != m_engine.CurrentWallpaperFile())
        m_engine.FileAdded(currentWallpaperFile);
}

void TfrmMain1::actAdd1Execute()
{
    QFileDialog dialog(this, QStringLiteral("Add an Image"));
    dialog.setObjectName(QStringLiteral("dlgAdd1"));
    dialog.setNameFilters({QStringLiteral("All (*.jpg *.jpeg *.bmp *.png)"), QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Portable Network Graphics (*.png)")});
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const std::string browsePath = Settings::Read(m_settingsFile, Settings::BrowsePath, Settings::Reader::Main);
    // Without a stored folder the dialog picks its own starting point.
    if (!browsePath.empty())
        dialog.setDirectory(FromPath(browsePath));
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(ToPath(file));
    if (paths.empty())
        return;
    // Taken before AddedFiles, which receives the paths as a changeable reference, so their order
    // or content need not survive the call.
    const std::string folder = FolderPart(paths.front());
    AddedFiles(paths);
    Settings::Write(m_settingsFile, Settings::BrowsePath, folder);
}

void TfrmMain1::actAddFolder1Execute()
{
    // A plain folder picker until the folder browser window exists.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Browse for a folder"));
    if (folder.isEmpty())
        return;
    // Works as in AddedFiles: a changed copy means that the engine has to be told.
    std::string currentWallpaperFile = m_engine.CurrentWallpaperFile();
    m_listOperations.AddFolder(ToPath(folder), currentWallpaperFile);
    if (currentWallpaperFile != m_engine.CurrentWallpaperFile())
        m_engine.FileAdded(currentWallpaperFile);
}

void TfrmMain1::actDelete1Execute()
{
    // The list is changed first and the engine told afterwards, so that it looks at the entries
    // that remain. The next two commands keep the same order.
    m_listOperations.DeleteSelected();
    m_engine.EntriesRemoved();
}

void TfrmMain1::miClear1Click()
{
    m_listOperations.ClearAll();
    m_engine.EntriesRemoved();
}

void TfrmMain1::actClearNonExisting1Execute()
{
    m_listOperations.ClearNonExisting();
    m_engine.EntriesRemoved();
}

// The engine is told last, because its current file must still name the picture to delete when it
// is passed on.
void TfrmMain1::Deletecurrentwallpaper1Click()
{
    BeginListUpdate();
    m_listOperations.DeleteCurrentWallpaper(m_engine.CurrentWallpaperFile());
    EndListUpdate();
    m_engine.EntriesRemoved();
}

void TfrmMain1::actSave1Execute()
{
    // The dialog starts in the system folder each time, even if the last list was saved elsewhere.
    dlgSave1->setDirectory(FromPath(m_systemFolder));
    if (dlgSave1->exec() != QDialog::Accepted || dlgSave1->selectedFiles().isEmpty())
        return;
    const QString chosen = dlgSave1->selectedFiles().front();
    // The dialog keeps the name chosen last for the rest of the run.
    dlgSave1->selectFile(chosen);
    m_listOperations.SaveList(ToPath(chosen), m_settings.Values());
}

void TfrmMain1::actLoad1Execute()
{
    // Starts in the folder of the list in use, with the slash kept by FolderPart.
    dlgOpen1->setDirectory(FromPath(FolderPart(ListKeyOrDefault())));
    if (dlgOpen1->exec() != QDialog::Accepted || dlgOpen1->selectedFiles().isEmpty())
        return;
    const QString chosen = dlgOpen1->selectedFiles().front();
    dlgOpen1->selectFile(chosen);
    try {
        LoadSettingsAndList(ToPath(chosen));
    } catch (const ListFileError& error) {
        // The message serves as the key for its own translation. Only ListFileError is handled
        // here; other exceptions pass through.
        ShowErrorBox(QString::fromStdString(m_text.TranslateText(error.what(), kMainForm)));
    }
}

// --- Wallpaper commands ---------------------------------------------------------

void TfrmMain1::actCycle1Execute()
{
    // The cycle button, the popup entry, F9, a Ctrl click on the tray icon, a due date rule and
    // FormCreate all lead here.
    m_engine.Cycle();
}

void TfrmMain1::miPrevious1Click()
{
    m_engine.Previous();
}

void TfrmMain1::miSetaswallpaper1Click()
{
    const auto selected = m_list.SelectedIds();
    // The check covers front() on an empty result as well. The id comes straight from the list,
    // which is why the result of Find is used without a test.
    if (selected.size() == 1)
        m_engine.SetAsWallpaper(m_list.Find(selected.front())->Info.FullPath);
}

void TfrmMain1::actEditImage1Execute()
{
    const auto selected = m_list.SelectedIds();
    if (selected.size() != 1)
        return;
    // A reference into the list entry, valid only while the list does not change; do not let
    // events run before its last use.
    const std::string& path = m_list.Find(selected.front())->Info.FullPath;
    if (IsPictureFile(path))
        VslTools::ShellOpen(path, "", "", 1);
}

void TfrmMain1::FunctionKeyF9Pressed()
{
    // The selected picture is set only if the list has the focus and exactly one row is selected.
    // With two rows selected, or the focus elsewhere, F9 cycles, provided the engine allows it.
    if (vdtListFiles1->hasFocus() && m_list.SelectedCount() == 1)
        miSetaswallpaper1Click();
    else if (actCycle1->isEnabled())
        actCycle1Execute();
}

void TfrmMain1::Action1Execute()
{
    VslTools::ShellOpen(kWebsiteAddress, "", "", 1);
}

void TfrmMain1::actAbout1Execute()
{
    // VISTRELLO_VERSION has to be a string literal, as QStringLiteral takes nothing else.
    QMessageBox::about(this, QStringLiteral("About Vistrello"),
        QStringLiteral("Vistrello %1\nChanges the desktop wallpaper from a list of pictures.")
            .arg(QStringLiteral(VISTRELLO_VERSION)));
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
    // A due rule reaches actCycle1Execute through the callback given in the constructor. This
    // timer is separate from tmrCycle1, so that also happens while auto cycling is disabled.
    m_dateRules.Tick();
}

// Collects the settings and the screen size for the shared wallpaper code, which then works on
// m_desktop.
void TfrmMain1::ChangeWallpaper(const std::string& fullPath)
{
    const MainSettings& values = m_settings.Values();
    // The values are matched by position, so their order must follow the fields of
    // WallpaperSettings.
    const VslTools::WallpaperSettings settings{values.GreyScale, values.StretchLarger, values.StretchSmaller,
        values.LargerThan, values.SmallerThan, values.UseMask};
    Settings::ScreenSize screenSize{0, 0};
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Qt reports the geometry in logical pixels, while the picture needs real ones: 1280 by
        // 720 at a ratio of 1.5 gives 1920 by 1080. Without a screen the size stays 0 by 0.
        const QSize physical = screen->geometry().size() * screen->devicePixelRatio();
        screenSize = {physical.width(), physical.height()};
    }
    VslTools::ChangeWallpaper(fullPath, m_systemFolder, settings, screenSize, m_desktop);
}

void TfrmMain1::LetPendingMessagesRun()
{
    // Other handlers can run inside this call, even ones that change the list or close the window.
    // Callers should read the state they need afterwards.
    QCoreApplication::processEvents();
}

void TfrmMain1::SetTitle(const std::string& title)
{
    setWindowTitle(QString::fromStdString(title));
}

void TfrmMain1::CommandStatesApplied(bool cycleEnabled, bool previousEnabled)
{
    // Governs F9 only; btnCycle1 follows the list through ApplySelectionStates and
    // ApplyListCommandStates.
    actCycle1->setEnabled(cycleEnabled);
    miPrevious1->setEnabled(previousEnabled);
}

void TfrmMain1::SetCycleTimerRunning(bool running)
{
    // Unlike DisableCyclingApplied this leaves the check mark alone, so a pause by the engine does
    // not look like a changed setting.
    if (running)
        tmrCycle1->start();
    else
        tmrCycle1->stop();
}

void TfrmMain1::StopStartDelay()
{
    tmrStart1->stop();
}

void TfrmMain1::ShowCountdown(int)
{
    // The preferences dialog shows it once it exists.
}
