#include "main/ui/OpenAddress.h"

#include "main/logic/TextLookup.h"
#include "main/ui/MessageBoxes.h"
#include "main/ui/WidgetText.h"
#include "platform/shell/ShellOpen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace OpenAddress {

namespace {

using namespace std::chrono_literals;

// An opener still running after this waits for the program it started.
constexpr auto kPatience = 5s;
constexpr auto kPollInterval = 100ms;

void TellNotOpened(QWidget* parent, const std::string& address, const TextLookup& text)
{
    MessageBoxes::Show(parent, QMessageBox::Warning, QString(),
        FromText(text.TranslateText("No program was found to open this address:", kMainForm)) + "\n\n"
            + FromText(address),
        QMessageBox::Ok);
}

} // namespace

void Open(QWidget* parent, const std::string& address, const TextLookup& text)
{
    const pid_t watcher = platform::ShellOpenWatched(address, kPatience);
    if (watcher < 0) {
        TellNotOpened(parent, address, text);
        return;
    }
    // Owned by the application, so the watcher is collected even when the
    // window that asked has closed.
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(kPollInterval);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, watcher, address, &text, over = QPointer<QWidget>(parent)] {
        const platform::OpenOutcome outcome = platform::OpenOutcomeOf(watcher);
        if (outcome == platform::OpenOutcome::Pending)
            return;
        poll->stop();
        poll->deleteLater();
        if (outcome == platform::OpenOutcome::Failed)
            TellNotOpened(over.data(), address, text);
    });
    poll->start();
}

} // namespace OpenAddress
