#include "main/app/TerminationWatch.h"

#include "main/ui/ErrorBox.h"
#include "platform/system/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

TerminationWatch::TerminationWatch(QObject* parent)
    : QObject(parent)
{
    if (const int fd = platform::TerminationSignalDescriptor(); fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatch::SignalArrived);
    }
}

void TerminationWatch::SignalArrived()
{
    platform::DrainTerminationSignals();
    m_requested = true;
    SendErrorBoxesToStandardError();
    // exit, not quit: it ends every event loop running now, a modal box's
    // or dialog's included, and asks no window whether it may close (the
    // main window's close button only hides it).
    QCoreApplication::exit(0);
}
