#include "main/ui/TfrmBrowse1.h"

#include "common/VslToolsFiles.h"
#include "main/logic/Preview.h"
#include "main/logic/TextLookup.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/PathText.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Progress is redrawn this often while a search runs.
constexpr int kProgressIntervalMs = 250;

QFont TahomaPoints(int points)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    return font;
}

} // namespace

TfrmBrowse1::TfrmBrowse1(AddFilesFunction addFiles, const TextLookup& text, QWidget* parent)
    : QDialog(parent)
    , m_addFiles(std::move(addFiles))
    , m_text(text)
{
    const auto translated = [this](const char* english) {
        return QString::fromStdString(m_text.TranslateText(english, kBrowseForm));
    };
    setObjectName(QStringLiteral("frmBrowse1"));
    setWindowTitle(translated("Browse for a folder"));
    // A dialog, not a tool window: the main window's keys stay with the main
    // window, so Alt+A here is this window's Add and never ambiguous with
    // the main window's own Add.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Not modal: it stays open for several adds while the user watches the
    // list fill, and the tray icon keeps working.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(TahomaPoints(8));
    resize(250, 341);
    setMinimumSize(250, 300);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_folders = new QFileSystemModel(this);
    m_folders->setOption(QFileSystemModel::DontWatchForChanges);
    m_folders->setReadOnly(true);
    m_folders->setIconProvider(&m_icons);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_folders->setRootPath(QDir::rootPath());
    shlTree1 = new QTreeView(this);
    shlTree1->setObjectName(QStringLiteral("shlTree1"));
    shlTree1->setModel(m_folders);
    for (int c = 1; c < m_folders->columnCount(); ++c)
        shlTree1->hideColumn(c);
    shlTree1->setHeaderHidden(true);
    shlTree1->setSortingEnabled(true);
    shlTree1->sortByColumn(0, Qt::AscendingOrder);
    shlTree1->setRootIsDecorated(false);
    shlTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shlTree1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays as visible when the tree loses the focus.
    QPalette palette = shlTree1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
        palette.color(QPalette::Active, QPalette::HighlightedText));
    shlTree1->setPalette(palette);
    column->addWidget(shlTree1, 1);

    pnlProgress1 = new QFrame(this);
    pnlProgress1->setObjectName(QStringLiteral("pnlProgress1"));
    auto* progressRow = new QHBoxLayout(pnlProgress1);
    progressRow->setContentsMargins(8, 4, 8, 0);
    lblProgress1 = new QLabel(pnlProgress1);
    lblProgress1->setObjectName(QStringLiteral("lblProgress1"));
    lblProgress1->setWordWrap(true);
    btnStop1 = new QPushButton(translated("&Stop"), pnlProgress1);
    btnStop1->setObjectName(QStringLiteral("btnStop1"));
    btnStop1->setAutoDefault(false);
    progressRow->addWidget(lblProgress1, 1);
    progressRow->addWidget(btnStop1);
    pnlProgress1->hide();
    column->addWidget(pnlProgress1);

    pnlBottom1 = new QFrame(this);
    pnlBottom1->setObjectName(QStringLiteral("pnlBottom1"));
    auto* bottom = new QVBoxLayout(pnlBottom1);
    bottom->setContentsMargins(8, 4, 8, 6);
    bottom->setSpacing(2);
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(9);
    Label1 = new QLabel(translated("Path:") + QLatin1Char(' '), pnlBottom1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(small);
    lblPath1 = new QLabel(QStringLiteral("---"), pnlBottom1);
    lblPath1->setObjectName(QStringLiteral("lblPath1"));
    lblPath1->setFont(small);
    // Sized by the window, never by its text: the path is shortened to fit.
    lblPath1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnAdd1 = new QPushButton(translated("&Add"), pnlBottom1);
    btnAdd1->setObjectName(QStringLiteral("btnAdd1"));
    QFont bold = btnAdd1->font();
    bold.setBold(true);
    btnAdd1->setFont(bold);
    btnClose1 = new QPushButton(translated("C&lose"), pnlBottom1);
    btnClose1->setObjectName(QStringLiteral("btnClose1"));
    btnClose1->setAutoDefault(false);
    bottom->addWidget(Label1);
    bottom->addWidget(lblPath1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd1);
    buttons->addStretch(1);
    buttons->addWidget(btnClose1);
    bottom->addLayout(buttons);
    pnlBottom1->setMinimumHeight(46);
    column->addWidget(pnlBottom1);

    tmrProgress1 = new QTimer(this);
    tmrProgress1->setObjectName(QStringLiteral("tmrProgress1"));
    tmrProgress1->setInterval(kProgressIntervalMs);

    ConnectGuarded(btnAdd1, &QPushButton::clicked, this, &TfrmBrowse1::btnAdd1Click);
    ConnectGuarded(btnClose1, &QPushButton::clicked, this, &TfrmBrowse1::btnClose1Click);
    ConnectGuarded(btnStop1, &QPushButton::clicked, this, &TfrmBrowse1::btnStop1Click);
    ConnectGuarded(shlTree1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmBrowse1::shlTree1Change);
    connect(tmrProgress1, &QTimer::timeout, this, &TfrmBrowse1::ShowProgress);
    // Folders load in the background and rows arrive late: the opening
    // selection is kept in view until the user moves around the tree.
    const auto followSelection = [this] {
        if (m_keepSelectionInView)
            QTimer::singleShot(0, this, [this] {
                if (m_keepSelectionInView)
                    shlTree1->scrollTo(shlTree1->currentIndex(), QAbstractItemView::PositionAtTop);
            });
    };
    connect(m_folders, &QAbstractItemModel::rowsInserted, this, followSelection);
    connect(m_folders, &QAbstractItemModel::layoutChanged, this, followSelection);
    const auto userMoved = [this] { m_keepSelectionInView = false; };
    connect(shlTree1, &QTreeView::pressed, this, userMoved);
    connect(shlTree1, &QTreeView::expanded, this, userMoved);
    connect(shlTree1, &QTreeView::collapsed, this, userMoved);
    connect(shlTree1->verticalScrollBar(), &QScrollBar::actionTriggered, this, userMoved);

    // Placed before it is first shown: a window moved once mapped may not be
    // redrawn there. Beside the main window, so the list filling up stays in
    // view; centred on the screen while the main window is hidden.
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    if (owner == nullptr || !owner->isVisible()) {
        move(available.center() - rect().center());
        return;
    }
    const QRect main = owner->frameGeometry();
    const auto [left, top] = PlaceBeside(ScreenRect{main.x(), main.y(), main.width(), main.height()}, width(), height(),
        ScreenRect{available.x(), available.y(), available.width(), available.height()}, Side::Right);
    move(left, top);
}

TfrmBrowse1::~TfrmBrowse1()
{
    // The model, with the loader thread inside it, goes before the icon
    // provider it uses; the search thread (a member) ends before the widgets
    // it reports to.
    delete m_folders;
}

std::string TfrmBrowse1::SelectedFolder() const
{
    const QModelIndexList selected = shlTree1->selectionModel()->selectedRows();
    return selected.isEmpty() ? std::string() : ToPath(m_folders->filePath(selected.front()));
}

void TfrmBrowse1::SelectFolder(const std::string& folder)
{
    const QModelIndex index = m_folders->index(FromPath(folder));
    if (!index.isValid())
        return;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        shlTree1->expand(above);
    shlTree1->setCurrentIndex(index);
    shlTree1->scrollTo(index);
}

void TfrmBrowse1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmBrowse1::FormShow()
{
    // Where a user's folders are, with the file system's root above it.
    const std::string home = ToPath(QDir::homePath());
    SelectFolder(home);
    shlTree1->expand(m_folders->index(FromPath(home)));
    m_keepSelectionInView = true;
}

void TfrmBrowse1::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ShowSelectedPath();
}

void TfrmBrowse1::shlTree1Change()
{
    ShowSelectedPath();
}

void TfrmBrowse1::ShowSelectedPath()
{
    const std::string folder = SelectedFolder();
    if (folder.empty())
        return;
    const QFontMetrics metrics(lblPath1->font());
    const std::string shortened = VslTools::ShortenPath(folder, pnlBottom1->width() - 20,
        [&metrics](std::string_view text) { return metrics.horizontalAdvance(FromPath(std::string(text))); });
    lblPath1->setText(QLatin1Char('"') + FromPath(shortened) + QLatin1Char('"'));
}

void TfrmBrowse1::btnAdd1Click()
{
    if (Searching())
        return;
    btnAdd1->setEnabled(false);
    btnClose1->setEnabled(false);
    try {
        const unsigned generation = ++m_generation;
        m_search = std::make_unique<PictureSearch>(SelectedFolder(), [this, generation] {
            QMetaObject::invokeMethod(this, [this, generation] { SearchFinished(generation); }, Qt::QueuedConnection);
        });
    } catch (...) {
        EndSearch();
        throw;
    }
    ShowProgress();
    pnlProgress1->show();
    tmrProgress1->start();
}

void TfrmBrowse1::SearchFinished(unsigned generation)
{
    if (generation != m_generation || !m_search)
        return;
    RunGuarded([this] {
        const std::unique_ptr<PictureSearch> search = std::move(m_search);
        // The buttons come back also when the search or the add failed.
        struct Ending {
            TfrmBrowse1& window;
            ~Ending() { window.EndSearch(); }
        } ending{*this};
        if (auto found = search->TakeResult())
            m_addFiles(std::move(*found));
    });
}

void TfrmBrowse1::btnStop1Click()
{
    if (!Searching())
        return;
    // A stopped search adds nothing, even when it had just finished.
    m_search.reset();
    ++m_generation;
    EndSearch();
}

void TfrmBrowse1::EndSearch()
{
    tmrProgress1->stop();
    pnlProgress1->hide();
    btnAdd1->setEnabled(true);
    btnClose1->setEnabled(true);
}

void TfrmBrowse1::ShowProgress()
{
    if (!m_search)
        return;
    const VslTools::SearchProgress progress = m_search->Progress();
    lblProgress1->setText(QString::fromStdString(m_text.TranslateText("Searching: %1 folders, %2 pictures found", kBrowseForm))
                              .arg(progress.Folders)
                              .arg(progress.Found));
}

void TfrmBrowse1::btnClose1Click()
{
    close();
}

void TfrmBrowse1::keyPressEvent(QKeyEvent* event)
{
    // Escape closes as Close does, and like it waits for the search to end or be stopped.
    if (event->key() == Qt::Key_Escape && Searching()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBrowse1::closeEvent(QCloseEvent* event)
{
    // The window manager's close button ends a running search unfinished.
    btnStop1Click();
    QDialog::closeEvent(event);
}
