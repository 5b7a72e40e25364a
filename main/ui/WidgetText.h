#pragma once
// Small helpers the windows share when they build their widgets: UTF-8
// texts of the Qt-free code as QStrings, and a widget named as the code
// elsewhere finds it.

#include <QString>

#include <string_view>

inline QString FromText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
