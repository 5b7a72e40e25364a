#pragma once
// One QApplication for a whole widget test program, made on first use
// (header only: the support library does not link Qt). ctest runs the
// widget tests with QT_QPA_PLATFORM=offscreen.

#include "tests/support/Process.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace testsupport {

inline QApplication& EnsureQApplication()
{
    static int argc = 1;
    static char name[] = "widget_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at static destruction time Qt's own globals may be
    // gone already.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Runs `answer` on the next modal window (a message box or a dialog) once it
// is shown and its own loop runs: set it up before the call that opens it.
// It waits for the window's show event, not on a timer.
inline void AnswerNextModal(std::function<void(QWidget*)> answer)
{
    class Watcher : public QObject {
    public:
        explicit Watcher(std::function<void(QWidget*)> answer)
            : QObject(qApp)
            , m_answer(std::move(answer))
        {
            qApp->installEventFilter(this);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Show || !watched->isWidgetType())
                return false;
            auto* window = static_cast<QWidget*>(watched);
            if (!window->isWindow() || window->windowModality() == Qt::NonModal)
                return false;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [modal = QPointer<QWidget>(window), answer = std::move(m_answer)] {
                if (modal)
                    answer(modal);
            });
            deleteLater();
            return false;
        }

    private:
        std::function<void(QWidget*)> m_answer;
    };
    new Watcher(std::move(answer));
}

// Lets Qt's events run until `condition` holds; false after `timeout`.
inline bool ProcessEventsUntil(const std::function<bool()>& condition,
    std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

} // namespace testsupport
