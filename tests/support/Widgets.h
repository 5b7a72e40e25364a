#pragma once
// Widget tests reach widgets, commands and timers by their object names, as
// a user's script or the accessibility tree would.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

// A text as the tests write it, UTF-8.
inline QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

template <class T>
T* Named(const QObject& root, const char* name)
{
    auto* found = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace testsupport
