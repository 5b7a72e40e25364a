#pragma once
// One QApplication for a whole widget test program, made on first use
// (header only: the support library does not link Qt). ctest runs the
// widget tests with QT_QPA_PLATFORM=offscreen.

#include "tests/support/Process.h"

#include <QApplication>
#include <QTimer>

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

// Runs `answer` on the next modal window (a message box or a dialog) as
// soon as one is open: set it up before the call that opens it.
inline void AnswerNextModal(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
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
