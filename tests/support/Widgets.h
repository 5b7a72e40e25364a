#pragma once
// Widget tests reach widgets, commands and timers by their object names, as
// a user's script or the accessibility tree would.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

template <class T>
T* Named(const QObject& root, const char* name)
{
    auto* found = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace testsupport
