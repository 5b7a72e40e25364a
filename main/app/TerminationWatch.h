#pragma once
// SIGTERM, SIGINT and SIGHUP end the program in order wherever it stands:
// in the event loop, under a modal box or dialog, or before the loop ever
// started (the start-up's error boxes). The first signal ends every running
// event loop, open modal boxes included; from then on error boxes go to
// standard error, since nobody may be there to answer them.

#include <QObject>

class QSocketNotifier;

class TerminationWatch : public QObject {
    Q_OBJECT

public:
    // Watches from construction on; one per program, made right after the application.
    explicit TerminationWatch(QObject* parent = nullptr);

    // A termination signal arrived: code that ran a modal box or dialog
    // before the event loop ends the program instead of going on.
    bool Requested() const { return m_requested; }

private:
    void SignalArrived();

    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};
