#pragma once
// The screensaver window: black, full screen over the primary screen (or
// inside the window a screensaver daemon handed over), on top, without a
// cursor; the picture from the top-left corner, stretched or at its own
// size, and the four labels over it. The mouse ends it.

#include "platform/graphics/Bitmap.h"
#include "screensaver/logic/SaverSession.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

class TfrmMain1 : public QWidget {
    Q_OBJECT

public:
    // Shows the black window at once: inside `daemonWindow` when that names
    // a window, else full screen over the primary screen.
    explicit TfrmMain1(std::optional<std::uint32_t> daemonWindow);
    ~TfrmMain1() override;

    // The creation checks, run once the window shows; their error boxes
    // open above it. False when the program is to end (a box refused the
    // show and the main program, if found, was started).
    bool FormCreate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tmrCycle1Timer();
    void imgScreen1MouseMove(QPoint position);
    void imgScreen1MouseUp();
    bool ShowInDaemonWindow(std::uint32_t window);
    void ShowErrorBox(const std::string& text);
    void ShowPicture(const std::string& path);

    QTimer* tmrCycle1;
    Saver::SaverSession m_session;
    Saver::MouseOrigin m_mouse;
    Saver::RegistryValues m_registry;
    Saver::ScreenSize m_screen{0, 0}; // physical pixels the show covers
    platform::Bitmap m_bitmap; // the pixels m_picture shows, not copied
    QImage m_picture;
    bool m_stretch = false;
};
