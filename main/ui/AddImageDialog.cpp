#include "main/ui/AddImageDialog.h"

#include "main/logic/TextLookup.h"
#include "platform/graphics/PictureFiles.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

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

    // The dialog greys Open while a typed name names no existing file; a
    // name is all it takes here.
    m_fileName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    m_open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (m_open == nullptr || m_fileName == nullptr)
        return;
    // After the dialog's own handling of the same changes.
    connect(m_fileName, &QLineEdit::textChanged, this, &AddImageDialog::KeepOpenEnabled);
    m_open->installEventFilter(this);
}

bool AddImageDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_open && event->type() == QEvent::EnabledChange)
        KeepOpenEnabled();
    return QFileDialog::eventFilter(watched, event);
}

void AddImageDialog::KeepOpenEnabled()
{
    if (!m_open->isEnabled() && !m_fileName->text().trimmed().isEmpty())
        m_open->setEnabled(true);
}

QStringList AddImageDialog::TypedFiles() const
{
    const QString text = m_fileName != nullptr ? m_fileName->text() : QString();
    QStringList names;
    if (text.contains(u'"')) {
        // "a.jpg" "b.png": every second piece is a name.
        const QStringList pieces = text.split(u'"');
        for (qsizetype i = 1; i < pieces.size(); i += 2)
            names << pieces[i];
    } else if (!text.trimmed().isEmpty()) {
        names << text;
    }
    QStringList files;
    const QDir folder = directory();
    for (QString name : names) {
        if (name.isEmpty())
            continue;
        if (name.startsWith(QStringLiteral("~/")))
            name = QDir::homePath() + name.mid(1);
        if (!QFileInfo(name).fileName().contains(u'.') && !defaultSuffix().isEmpty()
            && !QFileInfo(folder.absoluteFilePath(name)).isDir())
            name += u'.' + defaultSuffix();
        files << QDir::cleanPath(folder.absoluteFilePath(name));
    }
    return files;
}

QStringList AddImageDialog::ChosenFiles() const
{
    return m_chosen;
}

void AddImageDialog::accept()
{
    const QStringList typed = TypedFiles();
    const auto isFolder = [](const QString& file) { return QFileInfo(file).isDir(); };
    // An empty box and a folder go to the dialog, which refuses the one and
    // enters the other.
    if (typed.isEmpty() || std::any_of(typed.begin(), typed.end(), isFolder)) {
        m_chosen.clear();
        QFileDialog::accept();
        if (result() == QDialog::Accepted)
            m_chosen = selectedFiles();
        return;
    }
    // The files the dialog selected for the names have their folder right
    // where the box shows a bare name; the names of missing files stand as typed.
    QStringList selected = selectedFiles();
    m_chosen.clear();
    for (const QString& file : typed) {
        const QString name = QFileInfo(file).fileName();
        const auto same = std::find_if(
            selected.begin(), selected.end(), [&](const QString& s) { return QFileInfo(s).fileName() == name; });
        if (same != selected.end()) {
            m_chosen << *same;
            selected.erase(same);
        } else {
            m_chosen << file;
        }
    }
    QDialog::accept();
}
