#pragma once
// One QApplication for a whole widget test program, made on first use
// (header only: the support library does not link Qt). ctest runs the
// widget tests with QT_QPA_PLATFORM=offscreen.

#include <QApplication>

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

} // namespace testsupport
