#include "main/ui/AddImageDialog.h"

#include "main/logic/TextLookup.h"
#include "platform/graphics/PictureFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The filters of the picture table: "All" with every extension, then JPEG,
// BMP and PNG under the names the language files give them, then each
// format read since under its own name ("WebP (*.webp)").
template <class Translate>
QStringList PictureFilters(const Translate& translated)
{
    QStringList masks;
    for (const std::string_view mask : platform::kPictureMasks)
        masks << Latin1(mask);
    // The translation names the first four masks; the table has them all.
    QString all = translated("All (*.jpg *.jpeg *.bmp *.png)");
    const qsizetype open = all.lastIndexOf(QLatin1Char('('));
    all = (open < 0 ? all + QLatin1Char(' ') : all.left(open)) + QLatin1Char('(') + masks.join(QLatin1Char(' '))
        + QLatin1Char(')');
    QStringList filters {all, translated("JPEG Image File (*.jpg)"), translated("JPEG Image File (*.jpeg)"),
        translated("Bitmaps (*.bmp)"), translated("Portable Network Graphics (*.png)")};
    std::string_view name;
    for (const platform::PictureExtension& known : platform::kPictureExtensions) {
        using platform::PictureFormat;
        if (known.Format == PictureFormat::Jpeg || known.Format == PictureFormat::Png || known.Format == PictureFormat::Bmp)
            continue;
        if (known.Name == name) {
            filters.back().insert(filters.back().size() - 1, QLatin1Char(' ') + Latin1(known.Mask));
            continue;
        }
        name = known.Name;
        filters << Latin1(name) + QStringLiteral(" (") + Latin1(known.Mask) + QLatin1Char(')');
    }
    return filters;
}

} // namespace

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
    setNameFilters(PictureFilters(translated));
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
