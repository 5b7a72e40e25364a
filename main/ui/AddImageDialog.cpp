#include "main/ui/AddImageDialog.h"

#include <QFileInfo>

#include <algorithm>

AddImageDialog::AddImageDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Add an Image"))
{
    setObjectName(QStringLiteral("dlgAdd1"));
    // Our own dialog on every desktop: the desktop's would refuse a missing file.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilters({QStringLiteral("All (*.jpg *.jpeg *.bmp *.png)"), QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Portable Network Graphics (*.png)")});
    setDefaultSuffix(QStringLiteral("jpg"));
}

void AddImageDialog::accept()
{
    const QStringList files = selectedFiles();
    const auto exists = [](const QString& file) { return QFileInfo::exists(file); };
    const auto isFolder = [](const QString& file) { return QFileInfo(file).isDir(); };
    // A folder is entered and an empty name refused, as the dialog does;
    // only the check that every file exists is left out.
    if (files.isEmpty() || std::all_of(files.begin(), files.end(), exists)
        || std::any_of(files.begin(), files.end(), isFolder)) {
        QFileDialog::accept();
        return;
    }
    QDialog::accept();
}
