#include "main/ui/AddImageDialog.h"

#include "main/logic/TextLookup.h"

#include <QFileInfo>

#include <algorithm>

AddImageDialog::AddImageDialog(const TextLookup& text, QWidget* parent)
    : QFileDialog(parent)
{
    const auto translated = [&text](const char* english) {
        return QString::fromStdString(text.TranslateText(english, kMainForm));
    };
    setWindowTitle(translated("Add an Image"));
    setObjectName(QStringLiteral("dlgAdd1"));
    // Our own dialog on every desktop: the desktop's would refuse a missing file.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilters({translated("All (*.jpg *.jpeg *.bmp *.png)"), translated("JPEG Image File (*.jpg)"),
        translated("JPEG Image File (*.jpeg)"), translated("Bitmaps (*.bmp)"),
        translated("Portable Network Graphics (*.png)")});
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
