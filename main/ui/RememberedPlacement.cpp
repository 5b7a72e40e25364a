/*
 * Restores a window's rectangle and keeps storing it through a PlacementKeeper, a child object
 * that watches the window's events. The keeper restores once, in its constructor, then stores on a
 * hide by the program, at the application's quit, or when End is called. EndRememberingPlacement
 * finds it again among the window's children, so no pointer to it is kept here.
 */
#include "main/ui/RememberedPlacement.h"

#include "platform/system/DebugLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

WindowRect ToRect(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

class PlacementKeeper : public QObject {
public:
    PlacementKeeper(QWidget& window, platform::IniFile& settings, std::string key,
        std::function<void(WindowPlacement&)> alsoStore)
        : QObject(&window)
        , m_window(window)
        , m_placement(settings, std::move(key))
        , m_alsoStore(std::move(alsoStore))
    {
        std::vector<WindowRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.push_back(ToRect(screen->availableGeometry()));
        // The frame's corner and the inner size, as pos() and size() give them:
        // a client rectangle would move the window down by its title bar at each start.
        if (const auto rect = m_placement.Restore(screens)) {
            window.resize(rect->Width, rect->Height);
            window.move(rect->X, rect->Y);
            m_restored = true;
        }
        window.installEventFilter(this);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            // A hidden window was already stored as it hid.
            if (m_window.isVisible())
                Store();
        });
    }

    bool Restored() const { return m_restored; }

    void End()
    {
        // Taken out first, so the hide that follows in the window's destructor stores nothing.
        m_window.removeEventFilter(this);
        if (m_window.isVisible())
            Store();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous hides come from the window system, as when minimising; those store nothing.
        if (watched == &m_window && event->type() == QEvent::Hide && !event->spontaneous())
            Store();
        return false;
    }

private:
    void Store()
    {
        // Where a window opens is not worth an error box: a read-only
        // Settings.ini only means the design size next time.
        try {
            m_placement.Store(ToRect(QRect(m_window.pos(), m_window.size())));
            // Skipped when storing the rectangle throws; its own exception is logged the same way.
            if (m_alsoStore)
                m_alsoStore(m_placement);
        } catch (const std::exception& error) {
            platform::DebugLog(std::string("window placement not stored: ") + error.what());
        }
    }

    QWidget& m_window;
    WindowPlacement m_placement;
    std::function<void(WindowPlacement&)> m_alsoStore;
    bool m_restored = false;
};

} // namespace

bool RememberPlacement(QWidget& window, platform::IniFile& settings, std::string key,
    std::function<void(WindowPlacement&)> alsoStore)
{
    // The window owns the keeper as its QObject parent, so nothing needs deleting here.
    return (new PlacementKeeper(window, settings, std::move(key), std::move(alsoStore)))->Restored();
}

void EndRememberingPlacement(QWidget& window)
{
    for (QObject* child : window.children()) {
        // dynamic_cast because PlacementKeeper has no Q_OBJECT, which qobject_cast needs.
        if (auto* keeper = dynamic_cast<PlacementKeeper*>(child)) {
            keeper->End();
            delete keeper;
            // Deleting the child changes the list being walked, so the loop must end here.
            return;
        }
    }
}
