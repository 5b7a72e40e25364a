#pragma once
// Paths are bytes in the Qt-free code and QStrings in the widgets; these
// convert at that boundary with the file system's encoding.

#include <QFile>
#include <QString>

#include <string>

inline QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string ToPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
