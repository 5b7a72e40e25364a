/*
 * Runs the show in one Qt widget. The constructor puts the black window up and records its size in
 * physical pixels, which FormCreate needs before it loads the session and makes the first tick.
 * Each tick asks the session for a path, ShowPicture decodes that file into the bitmap and the
 * image wrapped around it, and paintEvent draws the image with the labels over it. Mouse events go
 * through one shared origin check or close the window directly.
 */
#include "screensaver/TfrmMain1.h"

#include "common/VslToolsShell.h"
#include "platform/desktop/X11Window.h"
#include "platform/graphics/Codecs.h"
#include "platform/system/DebugLog.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

const QString kLabel1 = QStringLiteral("Wallpaper cycler created using Vistrello");
// Must stay the exact beginning of kLabel1 up to the product name: paintEvent measures its width
// to find where the name is painted over in aqua.
const QString kLabel1Lead = QStringLiteral("Wallpaper cycler created using ");
const QString kLabel2 = QStringLiteral("Vistrello, created by Quendel.");
const QString kProductName = QStringLiteral("Vistrello");
const QColor kLabelBlue(0, 128, 255);
const QColor kAqua(0, 255, 255);

// 1- and 4-bit pictures have no Qt format of their own: widened to 24 bits.
platform::Bitmap Displayable(platform::Bitmap bitmap)
{
    // ImageOf treats whatever is not 24 bits as 8-bit indexed, so no other depth may leave here.
    if (bitmap.BitsPerPixel == 24 || bitmap.BitsPerPixel == 8)
        return bitmap;
    return platform::ToBgr24(bitmap);
}

// Wraps the rows of a displayable bitmap without copying them; `bitmap`
// must outlive the image.
QImage ImageOf(const platform::Bitmap& bitmap)
{
    // Given explicitly because QImage otherwise assumes rows aligned to four bytes.
    const auto stride = static_cast<qsizetype>(bitmap.Stride());
    if (bitmap.BitsPerPixel == 24)
        return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, stride, QImage::Format_BGR888);
    QImage image(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, stride, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const auto& entry : bitmap.Palette)
        colours.append(qRgb(entry.Red, entry.Green, entry.Blue));
    // A 16-colour palette, for example, gains 240 black entries, so every byte value has a colour.
    colours.resize(256, qRgb(0, 0, 0)); // indexes beyond the palette are black
    image.setColorTable(colours);
    return image;
}

} // namespace

TfrmMain1::TfrmMain1(std::optional<std::uint32_t> daemonWindow)
    : tmrCycle1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(QString::fromUtf8(Saver::kTitle.data(), static_cast<qsizetype>(Saver::kTitle.size())));
    setAttribute(Qt::WA_OpaquePaintEvent); // paintEvent covers every pixel, black first
    // Without tracking, Qt reports moves only while a button is held, and moving the mouse would
    // not end the show.
    setMouseTracking(true);
    setCursor(Qt::BlankCursor);

    tmrCycle1->setObjectName(QStringLiteral("tmrCycle1"));
    // The timer is not started here. tmrCycle1Timer starts it and passes the session's interval,
    // which replaces this one.
    tmrCycle1->setInterval(Saver::kMinShowIntervalMs);
    connect(tmrCycle1, &QTimer::timeout, this, &TfrmMain1::tmrCycle1Timer);

    // The full-screen window also serves as the fallback when the daemon's window cannot be used.
    if (!daemonWindow || !ShowInDaemonWindow(*daemonWindow)) {
        QScreen* screen = QGuiApplication::primaryScreen();
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(screen->geometry());
        // Qt's geometry is in logical units, the session compares pictures in physical pixels:
        // 1280x720 at a ratio of 1.5 is recorded as 1920x1080.
        m_screen = {qRound(screen->geometry().width() * screen->devicePixelRatio()),
            qRound(screen->geometry().height() * screen->devicePixelRatio())};
        showFullScreen();
    }
}

TfrmMain1::~TfrmMain1()
{
    // The timer is a child of this widget, so QObject deletes it.
    tmrCycle1->stop();
}

// Makes this window a child of the given one and covers it. On false nothing has been shown, and
// the constructor overwrites any m_screen left here with the primary screen's size.
bool TfrmMain1::ShowInDaemonWindow(std::uint32_t window)
{
    // The id comes from outside: draw there only if it names a window.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null when Qt does not run on X11, for example on Wayland.
    if (x11 == nullptr)
        return false;
    const auto size = platform::QueryX11WindowSize(x11->connection(), window);
    if (!size)
        return false;
    m_screen = {size->Width, size->Height};
    QWindow* daemon = QWindow::fromWinId(window);
    if (daemon == nullptr)
        return false;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // windowHandle() is null until the native window exists, so this must come before the
    // reparenting.
    create();
    windowHandle()->setParent(daemon);
    const qreal ratio = devicePixelRatioF();
    // Back from physical to logical units: a daemon window 1920 pixels wide at a ratio of 1.5 gets
    // a width of 1280.
    setGeometry(0, 0, qRound(m_screen.Width / ratio), qRound(m_screen.Height / ratio));
    show();
    return true;
}

bool TfrmMain1::FormCreate()
{
    m_registry = Saver::ReadRegistryValues();
    std::optional<std::string> refusal;
    try {
        refusal = m_session.FormCreate(m_registry);
    } catch (const std::exception& error) {
        // A damaged list or interval: the show stays black until the mouse ends it.
        ShowErrorBox(error.what());
        // True keeps the program in its event loop. The timer was never started on this path, so
        // no tick uses the partly read session.
        return true;
    }
    if (refusal) {
        ShowErrorBox(*refusal);
        if (Saver::MainProgramExists(m_registry.MainProgram))
            VslTools::StartProgram(m_registry.MainProgram, "");
        return false;
    }
    // Called directly so that the first picture does not wait for an interval; the call also
    // starts the timer.
    tmrCycle1Timer();
    return true;
}

// Blocks in a nested event loop until the box is closed. FormCreate calls it before the first
// tick, so no picture change can happen meanwhile.
void TfrmMain1::ShowErrorBox(const std::string& text)
{
    QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // kNoListFile joins its two lines with a carriage return, which becomes a line break here.
    message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Critical, windowTitle(), message, QMessageBox::Ok, this);
    // Above the black window, with a cursor to reach its button.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // An override takes precedence over the widget's blank cursor. Overrides stack, so each one
    // needs its matching restore.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
}

// Stops the timer while a picture loads and restarts it afterwards, so a slow decode does not
// shorten the time a picture stays. The restart happens even if there was no new picture or it
// failed to load.
void TfrmMain1::tmrCycle1Timer()
{
    // Handles input already waiting, such as a mouse move, before a decode that may take a while.
    QCoreApplication::processEvents();
    tmrCycle1->stop();
    if (const auto path = m_session.NextPicture(Saver::ClockSeededDraw))
        ShowPicture(*path);
    tmrCycle1->start(m_session.TimerIntervalMs());
}

// Works on local variables until decoding has succeeded; an exception therefore leaves m_bitmap,
// m_picture and m_stretch describing the previous picture.
void TfrmMain1::ShowPicture(const std::string& path)
{
    platform::Bitmap bitmap;
    bool stretch = false;
    try {
        platform::PictureFile file(path);
        const platform::PictureSize full = file.Header().Shown();
        // Decided from the header's size, because the size to ask the decoder for depends on it. A
        // 4000x3000 picture on a 1920x1080 screen is stretched under the default settings and
        // requested at 1920x1080 or more.
        stretch = m_session.Stretch({full.Width, full.Height}, m_screen);
        // A stretched picture needs no more pixels than the screen has.
        const platform::PictureSize atLeast = stretch ? platform::PictureSize {m_screen.Width, m_screen.Height}
                                                      : platform::PictureSize {};
        bitmap = Displayable(platform::DecodeUpright(file.Decoder(), atLeast));
    } catch (const std::exception& error) {
        platform::DebugLog("picture not shown: " + path + ": " + error.what());
        return; // the previous picture stays on screen
    }
    const QImage image = ImageOf(bitmap);
    m_picture = QImage(); // let go of the old pixels before they are freed
    m_bitmap = std::move(bitmap); // the rows move as they are: `image` still wraps them
    m_picture = image;
    // At a ratio of 2 an unstretched picture 1600 pixels wide spans 800 logical units, so each of
    // its pixels covers one physical pixel.
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    // Kept for paintEvent, which cannot repeat the decision from m_bitmap: a picture decoded for
    // stretching may have fewer pixels than its file.
    m_stretch = stretch;
    update();
}

void TfrmMain1::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull()) {
        if (m_stretch) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Uses the widget's logical size rather than m_screen, since the painter works in
            // logical units. With KeepAspect the area may reach past the edges, where the widget
            // clips it.
            const platform::PictureArea area = Saver::StretchArea(
                {m_bitmap.Width, m_bitmap.Height}, {width(), height()}, m_session.Stretching());
            painter.drawImage(QRect(area.X, area.Y, area.Width, area.Height), m_picture);
        } else {
            painter.drawImage(QPoint(0, 0), m_picture);
        }
    }

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(9);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Right edge 15 pixels from the window's, bottom edges 23 and 9 pixels up.
    const int left = width() - 15 - metrics.horizontalAdvance(kLabel1);
    // drawText wants the baseline, so the text height is taken off the bottom edge and the ascent
    // added back. With a height of 11 and an ascent of 9, a window 1080 high gives 1080 - 23 - 11
    // + 9 = 1055.
    const int baseline1 = height() - 23 - metrics.height() + metrics.ascent();
    const int baseline2 = height() - 9 - metrics.height() + metrics.ascent();
    painter.setPen(kLabelBlue);
    painter.drawText(left, baseline1, kLabel1);
    // Shares the left edge computed from kLabel1, so only the first label is sure to end 15 pixels
    // from the right.
    painter.drawText(left, baseline2, kLabel2);
    // The product name stands out over its word in each label.
    painter.setPen(kAqua);
    painter.drawText(left + metrics.horizontalAdvance(kLabel1Lead), baseline1, kProductName);
    painter.drawText(left, baseline2, kProductName);
}

// A pointer already over the window when it appears arrives here first and sets the origin, so
// appearing under the pointer does not end the show.
void TfrmMain1::enterEvent(QEnterEvent* event)
{
    imgScreen1MouseMove(event->position().toPoint());
}

void TfrmMain1::mouseMoveEvent(QMouseEvent* event)
{
    imgScreen1MouseMove(event->position().toPoint());
}

void TfrmMain1::mouseReleaseEvent(QMouseEvent*)
{
    imgScreen1MouseUp();
}

void TfrmMain1::imgScreen1MouseMove(QPoint position)
{
    // Closing the last window makes Qt leave app.exec() in main, which ends the program.
    if (m_mouse.MovedAway(position.x(), position.y()))
        close();
}

void TfrmMain1::imgScreen1MouseUp()
{
    close();
}
