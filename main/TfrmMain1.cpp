#include "main/TfrmMain1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QAction* MakeAction(QObject* owner, const char* name, const char* caption, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

} // namespace

TfrmMain1::TfrmMain1(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(QStringLiteral("Vistrello"));
    // A tool window: no taskbar button; close and maximise, no minimise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(290, 428);
    setMinimumSize(290, 355);

    CreateActions();
    CreateMenus();
    CreateLayout();
    CreateTrayIcon();
    CreateTimers();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmMain1::~TfrmMain1() = default;

void TfrmMain1::CreateActions()
{
    actSave1 = MakeAction(this, "actSave1", "&Save FileList...", QKeySequence(Qt::CTRL | Qt::Key_S));
    actLoad1 = MakeAction(this, "actLoad1", "L&oad FileList...", QKeySequence(Qt::CTRL | Qt::Key_L));
    actClose1 = MakeAction(this, "actClose1", "C&lose      ", QKeySequence(Qt::ALT | Qt::Key_F4));
    actAdd1 = MakeAction(this, "actAdd1", "&Add", QKeySequence(Qt::CTRL | Qt::Key_A));
    actAddFolder1 = MakeAction(this, "actAddFolder1", "Add &Folder");
    actDelete1 = MakeAction(this, "actDelete1", "&Delete selected", QKeySequence(Qt::Key_Delete));
    actClearNonExisting1 = MakeAction(this, "actClearNonExisting1", "C&lear non existing              ");
    actPreview1 = MakeAction(this, "actPreview1", "&Preview", QKeySequence(Qt::Key_F2));
    actSetAsWallPaper1 = MakeAction(this, "actSetAsWallPaper1", "Set as &Wallpaper", QKeySequence(Qt::Key_F9));
    actSetAsWallPaper1->setEnabled(false);
    actEditImage1 = MakeAction(this, "actEditImage1", "&Edit Image       ");
    actEditImage1->setEnabled(false);
    actCreateScreensaver1 = MakeAction(this, "actCreateScreensaver1", "&Create Screensaver");
    actDisableCycling1 = MakeAction(this, "actDisableCycling1", "&Disable auto cycling");
    actDisableCycling1->setCheckable(true);
    actDisableCycling1->setChecked(true);
    actShowTray1 = MakeAction(this, "actShowTray1", "Show &Tray");
    actShowTray1->setCheckable(true);
    actShowTray1->setChecked(true);
    actPreferences1 = MakeAction(this, "actPreferences1", "&Preferences", QKeySequence(Qt::Key_F4));
    Action1 = MakeAction(this, "Action1", "Visit &Website...");
    actContents1 = MakeAction(this, "actContents1", "&Contents...          ", QKeySequence(Qt::Key_F1));
    actContents1->setVisible(false);
    actAbout1 = MakeAction(this, "actAbout1", "&About");
    actCycle1 = MakeAction(this, "actCycle1", "&Cycle!", QKeySequence(Qt::Key_F9));

    miShow1 = MakeAction(this, "miShow1", "S&how");
    miClear1 = MakeAction(this, "miClear1", "Cl&ear All");
    miSetaswallpaper1 = MakeAction(this, "miSetaswallpaper1", "&Set as wallpaper", QKeySequence(Qt::Key_F9));
    Deletecurrentwallpaper1
        = MakeAction(this, "Deletecurrentwallpaper1", "Delete current &wallpaper", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    miPreview1 = MakeAction(this, "miPreview1", "&Preview", QKeySequence(Qt::Key_F2));
    miPreview1->setCheckable(true);
    miStartwithWindows1 = MakeAction(this, "miStartwithWindows1", "Start with &Windows");
    miStartwithWindows1->setCheckable(true);
    Cycle1 = MakeAction(this, "Cycle1", "&Cycle!", QKeySequence(Qt::Key_F9));
    miPrevious1 = MakeAction(this, "miPrevious1", "&Previous");
    miPrevious1->setEnabled(false);
    Close1 = MakeAction(this, "Close1", "C&lose", QKeySequence(Qt::ALT | Qt::Key_F4));
}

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
    connect(pmMenu1, &QMenu::aboutToShow, this, &TfrmMain1::pmMenu1Popup);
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
    vdtListFiles1 = new QTreeView(listHolder);
    vdtListFiles1->setObjectName(QStringLiteral("vdtListFiles1"));
    vdtListFiles1->setRootIsDecorated(false);
    vdtListFiles1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vdtListFiles1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vdtListFiles1->setContextMenuPolicy(Qt::NoContextMenu);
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
    connect(btnAdd1, &QPushButton::clicked, actAdd1, &QAction::trigger);
    connect(btnCycle1, &QPushButton::clicked, actCycle1, &QAction::trigger);
}

void TfrmMain1::CreateTrayIcon()
{
    trayIcon1 = new QSystemTrayIcon(this);
    trayIcon1->setObjectName(QStringLiteral("trayIcon1"));
    trayIcon1->setContextMenu(pmMenu1);
    trayIcon1->setToolTip(QStringLiteral("Vistrello"));
    connect(trayIcon1, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) { trayIcon1Activated(static_cast<int>(reason)); });
}

void TfrmMain1::CreateTimers()
{
    const auto make = [this](const char* name, int interval, bool singleShot) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        timer->setSingleShot(singleShot);
        return timer;
    };
    tmrCycle1 = make("tmrCycle1", 1000, false);
    tmrStart1 = make("tmrStart1", 5000, true);
    tmrMain1 = make("tmrMain1", 1000, false);
    tmrDefiniteDate1 = make("tmrDefiniteDate1", 5000, false);
}

void TfrmMain1::pmMenu1Popup()
{
}

void TfrmMain1::miShow1Click()
{
    tmrStart1->stop();
    setVisible(!isVisible());
}

void TfrmMain1::trayIcon1Activated(int reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        miShow1->trigger();
}

void TfrmMain1::closeEvent(QCloseEvent* event)
{
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (m_reallyClose || ctrl) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

void TfrmMain1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TfrmMain1::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    FormHide();
}

void TfrmMain1::contextMenuEvent(QContextMenuEvent* event)
{
    pmMenu1->popup(event->globalPos());
}

void TfrmMain1::FormShow()
{
    miShow1->setText(QStringLiteral("&Hide"));
}

void TfrmMain1::FormHide()
{
    miShow1->setText(QStringLiteral("S&how"));
}
