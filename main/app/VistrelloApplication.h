#pragma once
// The application object. Slots catch their own failures (ConnectGuarded);
// its event-loop boundary is the last resort for anything else a handler
// throws, shown in the error box as well.

#include <QApplication>

class VistrelloApplication : public QApplication {
public:
    VistrelloApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
