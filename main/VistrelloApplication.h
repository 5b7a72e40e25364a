#pragma once
// The application object: its event-loop boundary catches what a handler
// throws and shows it in the error box, as the platform's standard handler
// for unexpected failures does.

#include <QApplication>

class VistrelloApplication : public QApplication {
public:
    VistrelloApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error box for unexpected failures: the message and an OK button,
// titled with the application title. While one is open, further ones are
// dropped, so a failure that repeats on a timer cannot stack boxes.
void ShowErrorBox(const QString& message);
