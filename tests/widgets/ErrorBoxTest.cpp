/*
 * Checks that ShowErrorBox opens no second message box while one is on screen. Two timers fail
 * with the same message: the first opens the box, and the second is started from inside the code
 * that answers it. That code runs the event loop until the second has ticked five times, notes how
 * many boxes were visible, then stops both timers and closes the box.
 */
#include "main/ui/ErrorBox.h"

#include "tests/support/Process.h"
#include "tests/support/QtApplication.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

int OpenMessageBoxes()
{
    int open = 0;
    // Boxes that exist but are hidden do not count.
    for (const QWidget* widget : QApplication::topLevelWidgets())
        open += qobject_cast<const QMessageBox*>(widget) != nullptr && widget->isVisible() ? 1 : 0;
    return open;
}

// Qt does not deliver a timer's tick while its own handler still runs, so
// the timer whose failure opened the box is quiet until it closes; any other
// timer failing meanwhile must not open a second box.
TEST(ErrorBox, TimersFailingUnderAnOpenBoxAddNoSecondOne)
{
    testsupport::EnsureQApplication();
    // Returns a stopped timer, so the test decides when each one begins. The counter is held by
    // reference and must outlive the timer.
    const auto failingTimer = [](int& ticks) {
        auto* timer = new QTimer(qApp);
        timer->setInterval(30);
        QObject::connect(timer, &QTimer::timeout, [&ticks] {
            ++ticks;
            ShowErrorBox(QStringLiteral("Unable to write to /nowhere/Settings.ini"));
        });
        return timer;
    };
    int firstTicks = 0;
    int otherTicks = 0;
    QTimer* first = failingTimer(firstTicks);
    QTimer* other = failingTimer(otherTicks);

    int boxesSeen = 0;
    testsupport::AnswerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Unable to write to /nowhere/Settings.ini"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Vistrello"));
        other->start();
        testsupport::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                // Keeps the highest count sampled, so a second box that closed again before the
                // wait ended would still be noticed.
                boxesSeen = std::max(boxesSeen, OpenMessageBoxes());
                return otherTicks >= 5;
            },
            10s);
        EXPECT_GE(otherTicks, 5);
        // Both stop before OK is clicked; a tick after the box has closed would open a new one.
        first->stop();
        other->stop();
        box->button(QMessageBox::Ok)->click();
    });
    first->start();
    testsupport::WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            // The first timer is stopped only by the answering code, so this also shows that the
            // box was answered.
            return !first->isActive();
        },
        20s);
    EXPECT_EQ(firstTicks, 1);
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_EQ(OpenMessageBoxes(), 0);
    delete first;
    delete other;
}

} // namespace
