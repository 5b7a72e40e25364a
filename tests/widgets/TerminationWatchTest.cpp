#include "main/app/TerminationWatch.h"

#include "main/ui/ErrorBox.h"
#include "tests/support/QtApplication.h"

#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The error box and a dialog inside it stand for every modal box: the
// signal ends them all at once, and no later box holds up the end.
TEST(TerminationWatch, ASignalEndsEveryOpenModalBoxWithinASecond)
{
    testsupport::EnsureQApplication();
    const TerminationWatch termination;
    bool dialogEnded = false;
    testsupport::AnswerNextModal([&](QWidget*) {
        QFileDialog dialog(nullptr, QStringLiteral("Save Vistrello List"));
        QTimer::singleShot(100, [] { ::kill(::getpid(), SIGTERM); });
        dialog.exec();
        dialogEnded = true;
    });
    // Should the signal be lost, end anyway so the test fails instead of hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    const auto start = std::chrono::steady_clock::now();
    ShowErrorBox(QStringLiteral("Unable to load tree structure, the format is wrong."));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(dialogEnded);
    EXPECT_TRUE(termination.Requested());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Boxes after the signal (a save failing at the end, in a loop that
    // runs again) go to standard error: a box would stay until the guard.
    std::chrono::steady_clock::duration shown{};
    QTimer::singleShot(0, [&] {
        const auto later = std::chrono::steady_clock::now();
        ShowErrorBox(QStringLiteral("Unable to write to /nowhere/Files.vrl"));
        shown = std::chrono::steady_clock::now() - later;
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_LT(shown, 1s);
}

} // namespace
