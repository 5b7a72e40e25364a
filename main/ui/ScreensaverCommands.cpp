#include "main/ui/ScreensaverCommands.h"

#include "main/logic/ScreensaverInstall.h"
#include "main/logic/TextLookup.h"
#include "main/ui/PathText.h"

#include <QMessageBox>

namespace ScreensaverCommands {

namespace {

const QString kTitle = QStringLiteral("Vistrello");

QString Translated(const TextLookup& text, std::string_view english, std::string_view window)
{
    return QString::fromStdString(text.TranslateText(english, window));
}

void ShowFailure(QWidget* parent, const TextLookup& text, std::string_view window, const ScreensaverInstall::Result& result)
{
    using ScreensaverInstall::Status;
    QString message;
    switch (result.Outcome) {
    case Status::Done:
        return;
    case Status::SourceMissing:
    case Status::CopyFailed:
        message = Translated(text, "Could not create the Screensaver. Please reinstall Vistrello.", window);
        break;
    case Status::NotRegistered:
        message = Translated(text, "Unable to write to %s", window).replace(QStringLiteral("%s"), FromPath(result.Path));
        break;
    case Status::NotRemoved:
        message = Translated(text, "Could not delete %s", window).replace(QStringLiteral("%s"), FromPath(result.Path));
        break;
    }
    QMessageBox::critical(parent, kTitle, message, QMessageBox::Ok);
}

} // namespace

void Install(QWidget* parent, const TextLookup& text, std::string_view window, const std::string& source)
{
    const auto result = ScreensaverInstall::Install(source);
    if (result.Outcome != ScreensaverInstall::Status::Done) {
        ShowFailure(parent, text, window, result);
        return;
    }
    // There is no one place to pick a screensaver on Linux desktops: the hint
    // names the desktop's own settings.
    QMessageBox::information(parent, kTitle,
        Translated(text, "To enable Vistrello's Screensaver, open the screensaver settings ", window) + '\n'
            + Translated(text, "and choose Driftglow from the list.", window),
        QMessageBox::Ok);
}

void Toggle(QWidget* parent, const TextLookup& text, const std::string& source)
{
    if (!ScreensaverInstall::IsInstalled()) {
        Install(parent, text, kPrefForm, source);
        return;
    }
    ShowFailure(parent, text, kPrefForm, ScreensaverInstall::Remove());
}

} // namespace ScreensaverCommands
