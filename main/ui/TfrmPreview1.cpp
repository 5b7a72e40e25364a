/*
 * A small tool window that shows one picture scaled to its area, with decoding and scaling done as
 * pool jobs. A path from Open, ShowPicture or a resize goes through Ask, which posts it with the
 * current size to m_requests and starts a job; the job's result comes back through Arrived, the
 * one place that changes the picture on show. m_wanted holds the path last asked for and m_rules
 * the one on show, so the two differ while a new picture is under way. The buttons' and menu's
 * decisions are left to m_rules.
 */
#include "main/ui/TfrmPreview1.h"

#include "main/logic/TextLookup.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/WidgetText.h"
#include "main/ui/WorkerPool.h"
#include "platform/system/DebugLog.h"
#include "platform/system/Paths.h"

#include <QAction>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

// imgPreview1: black until the first picture, then the picture as large as
// the area holds with its proportions kept, centred, the window's background
// around it. Between a resize and the picture scaled to the new size the old
// one is scaled, so the area never goes blank.
class PreviewImage : public QWidget {
public:
    PreviewImage(std::function<void()> resized, QWidget* parent)
        : QWidget(parent)
        , m_resized(std::move(resized))
    {
        // Qt no longer erases the background before painting, so both branches of paintEvent must
        // fill the whole area or stale pixels remain.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void SetPixmap(QPixmap pixmap)
    {
        m_pixmap = std::move(pixmap);
        update();
    }
    const QPixmap& Pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_pixmap.isNull()) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        // Measured in widget units, not pixels: a pixmap 400 pixels wide with a ratio of 1.25
        // counts as 320, the same units as width() and height().
        const QSize picture = m_pixmap.deviceIndependentSize().toSize();
        const platform::PictureSize fitted = FittedSize({picture.width(), picture.height()}, {width(), height()});
        QRect shown(0, 0, fitted.Width, fitted.Height);
        shown.moveCenter(rect().center());
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(shown, m_pixmap);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The widget already has its new size here, so the callback can read it. It also runs
        // before there is a picture, which the callback has to allow for.
        RunGuarded(m_resized);
    }

private:
    std::function<void()> m_resized;
    QPixmap m_pixmap;
};

namespace {

// The QImage constructor only wraps the bitmap's memory; copy() gives the result its own pixels,
// needed because the caller passes a temporary. Stride is handed over so that padded rows are read
// correctly.
QImage ToImage(const platform::Bitmap& bgr)
{
    return QImage(bgr.Pixels.data(), bgr.Width, bgr.Height, static_cast<qsizetype>(bgr.Stride()),
        QImage::Format_BGR888)
        .copy();
}

} // namespace

TfrmPreview1::TfrmPreview1(PreviewHost& host, WorkerPool& pool, const TextLookup& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_pool(pool)
    , m_rules(host)
    , m_requests(std::make_shared<LatestRequest<Request>>())
{
    setObjectName(QStringLiteral("frmPreview1"));
    // A tool window with a small caption bar and only the close box.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Closing destroys the window, so whatever may outlive it, such as a running job, must hold a
    // QPointer and not a plain pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The list keeps the keyboard: the arrow keys go on moving through it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    setWindowTitle(QStringLiteral("Preview"));
    // Room for the title and the buttons, and a picture to make out.
    resize(320, 240);
    setMinimumSize(130, 160);
    CreateLayout();
}

TfrmPreview1::~TfrmPreview1() = default;

void TfrmPreview1::CreateLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    imgPreview1 = new PreviewImage([this] { PictureAreaResized(); }, this);
    imgPreview1->setObjectName(QStringLiteral("imgPreview1"));
    imgPreview1->setContextMenuPolicy(Qt::ActionsContextMenu);
    column->addWidget(imgPreview1, 1);

    pnlProps1 = new QWidget(this);
    pnlProps1->setObjectName(QStringLiteral("pnlProps1"));
    pnlProps1->setFixedHeight(26);
    auto* buttons = new QHBoxLayout(pnlProps1);
    // Top margin 5, button height 17 and bottom margin 4 add up to the strip's fixed 26; change
    // them together.
    buttons->setContentsMargins(5, 5, 5, 4);
    buttons->setSpacing(0);
    btnDelete1 = new QPushButton(QStringLiteral("&Delete"), pnlProps1);
    btnDelete1->setObjectName(QStringLiteral("btnDelete1"));
    btnDelete1->setFixedSize(52, 17);
    btnClose1 = new QPushButton(QStringLiteral("Close"), pnlProps1);
    btnClose1->setObjectName(QStringLiteral("btnClose1"));
    btnClose1->setFixedSize(52, 17);
    buttons->addWidget(btnDelete1);
    buttons->addStretch(1);
    buttons->addWidget(btnClose1);
    column->addWidget(pnlProps1);

    Setaswallpaper1 = new QAction(QStringLiteral("&Set as wallpaper"), imgPreview1);
    Setaswallpaper1->setObjectName(QStringLiteral("Setaswallpaper1"));
    Setaswallpaper1->setShortcut(QKeySequence(Qt::Key_F9));
    // F9 works wherever the focus is in this window, not just on the picture.
    Setaswallpaper1->setShortcutContext(Qt::WindowShortcut);
    // Nothing to apply while the area is black.
    Setaswallpaper1->setEnabled(false);
    imgPreview1->addAction(Setaswallpaper1);

    ConnectGuarded(btnDelete1, &QPushButton::clicked, this, &TfrmPreview1::btnDelete1Click);
    ConnectGuarded(btnClose1, &QPushButton::clicked, this, &TfrmPreview1::btnClose1Click);
    ConnectGuarded(Setaswallpaper1, &QAction::triggered, this, &TfrmPreview1::Setaswallpaper1Click);
}

void TfrmPreview1::TranslateCaptions()
{
    btnDelete1->setText(FromText(m_text.TranslateText("&Delete", kPreviewForm)));
    btnClose1->setText(FromText(m_text.TranslateText("C&lose", kPreviewForm)));
    Setaswallpaper1->setText(FromText(m_text.TranslateText("&Set as wallpaper", kPreviewForm)));
    setWindowTitle(FromText(m_rules.Caption(m_text)));
}

// The window is shown before the picture is asked for, so that the layout has given the area its
// real size when ShownSize measures it.
void TfrmPreview1::Open()
{
    TranslateCaptions();
    show();
    if (const auto path = m_rules.PictureOnOpen())
        ShowPicture(*path);
}

void TfrmPreview1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring; placing the
    // window again then would undo a move by the user.
    if (!event->spontaneous() && m_besideMainWindow)
        PlaceBesideMainWindow();
}

void TfrmPreview1::PlaceBesideMainWindow()
{
    const QWidget* main = parentWidget();
    if (!main)
        return;
    const QScreen* screen = main->screen();
    if (!screen)
        return;
    const QRect mainFrame = main->frameGeometry();
    const QRect available = screen->availableGeometry();
    // Sizes include the frame because move() sets the frame's corner, not that of the contents.
    const QSize outer = frameGeometry().size();
    const auto [left, top] = PlacePreview(ScreenRect{mainFrame.x(), mainFrame.y(), mainFrame.width(), mainFrame.height()},
        outer.width(), outer.height(),
        ScreenRect{available.x(), available.y(), available.width(), available.height()});
    move(left, top);
}

// The picture area in device pixels: 320 units at a ratio of 1.25 give 400. At least 1 each way,
// so a collapsed area never asks for an empty picture.
platform::PictureSize TfrmPreview1::ShownSize() const
{
    const qreal ratio = imgPreview1->devicePixelRatioF();
    return {std::max(1, static_cast<int>(std::lround(imgPreview1->width() * ratio))),
        std::max(1, static_cast<int>(std::lround(imgPreview1->height() * ratio)))};
}

void TfrmPreview1::ShowPicture(const std::string& path)
{
    // A missing file leaves both the picture on show and m_wanted as they were.
    if (!platform::FileExists(path))
        return;
    // Decoded afresh: the file may have changed since it was shown.
    Ask(path, {});
}

void TfrmPreview1::PictureAreaResized()
{
    if (m_wanted.empty())
        return;
    // m_picture belongs to the picture on show. If A is shown and B is still on its way, a resize
    // must ask for B with nothing to reuse, or A would appear under B's name.
    const bool reusable = m_wanted == m_rules.ShownPicture() && !NeedsLargerDecode(m_picture, ShownSize());
    Ask(m_wanted, reusable ? m_picture : PreviewPicture{});
}

void TfrmPreview1::Ask(const std::string& path, PreviewPicture reuse)
{
    m_wanted = path;
    // Posted before the job is started, so that the job finds this request.
    m_requests->Post(Request{path, ShownSize(), std::move(reuse)});
    StartJob();
}

void TfrmPreview1::StartJob()
{
    QPointer<TfrmPreview1> window(this);
    // Refused while a job runs or waits: it takes the newest request when it
    // starts, and Arrived asks again if a newer one came in after that.
    m_pool.Request(
        kPoolKey,
        [window, requests = m_requests]() -> std::function<void()> {
            auto [number, request] = requests->Take();
            bool ok = false;
            PreviewPicture picture = std::move(request.Reuse);
            QImage scaled;
            try {
                // An empty picture has to count as needing a decode, since Decoded is dereferenced
                // right after.
                if (NeedsLargerDecode(picture, request.Shown))
                    picture = DecodeForPreview(request.Path, request.Shown);
                scaled = ToImage(ScaleForPreview(*picture.Decoded, request.Shown));
                ok = !scaled.isNull();
            } catch (const std::exception& error) {
                // A failure is only logged and ok stays false; Arrived still runs, so a newer
                // request is not left waiting.
                platform::DebugLog("no preview of " + request.Path + ": " + error.what());
            }
            return [window, number, path = std::move(request.Path), ok, picture = std::move(picture),
                       scaled = std::move(scaled)] {
                // The window may have been closed during the job; the result is then dropped.
                if (window)
                    window->Arrived(number, path, ok, picture, scaled);
            };
        },
        WorkerPool::Urgency::Urgent);
}

// Takes a result even when a newer request exists: if 3 arrives after 5 was posted, 3 is shown
// first and another job then follows for 5.
void TfrmPreview1::Arrived(
    std::uint64_t number, const std::string& path, bool ok, PreviewPicture picture, const QImage& scaled)
{
    if (ok) {
        m_picture = std::move(picture);
        m_rules.PictureShown(path);
        QPixmap pixmap = QPixmap::fromImage(scaled);
        // The image was scaled to device pixels; without the ratio paintEvent would take it for
        // larger than the area and scale it again.
        pixmap.setDevicePixelRatio(imgPreview1->devicePixelRatioF());
        imgPreview1->SetPixmap(std::move(pixmap));
        setWindowTitle(FromText(m_rules.Caption(m_text)));
        Setaswallpaper1->setEnabled(true);
    } else if (path == m_wanted) {
        // Asked again at the next resize only if it becomes wanted again.
        m_wanted = m_rules.ShownPicture();
    }
    // The pool refused a job for requests posted while this one ran, so they are picked up here.
    if (!m_requests->IsLatest(number))
        StartJob();
    // Sent for failures and outdated results too, after the window's state is updated.
    emit PictureArrived(ok);
}

void TfrmPreview1::btnDelete1Click()
{
    m_rules.btnDelete1Click();
}

void TfrmPreview1::btnClose1Click()
{
    close();
}

void TfrmPreview1::Setaswallpaper1Click()
{
    m_rules.Setaswallpaper1Click();
}
