/*
 * Runs the screensaver's install or removal and turns the result into one message box at most.
 * Toggle asks whether it is installed and then either removes it or goes through Install, so both
 * entry points show the same boxes. WindowTexts carries the window's name along for the caption
 * lookups.
 */
#include "main/ui/ScreensaverCommands.h"

#include "main/logic/ScreensaverInstall.h"
#include "main/logic/TextLookup.h"
#include "main/ui/MessageBoxes.h"
#include "main/ui/PathText.h"

namespace ScreensaverCommands {

namespace {

const QString kTitle = QStringLiteral("Vistrello");

// The texts of one window's boxes.
class WindowTexts {
public:
    // Keeps only references, so text and window must outlive it; here it never outlives the call
    // that made it.
    WindowTexts(const TextLookup& text, std::string_view window) : m_text(text), m_window(window) {}
    QString translated(std::string_view english) const
    {
        return QString::fromStdString(m_text.TranslateText(english, m_window));
    }

private:
    const TextLookup& m_text;
    std::string_view m_window;
};

// Shows nothing for Done, so Toggle can pass on the result of Remove unchecked: a removal that
// worked is silent.
void ShowFailure(QWidget* parent, const WindowTexts& texts, const ScreensaverInstall::Result& result)
{
    using ScreensaverInstall::Status;
    QString message;
    switch (result.Outcome) {
    case Status::Done:
        return;
    case Status::SourceMissing:
    case Status::CopyFailed:
        message = texts.translated("Could not create the Screensaver. Please reinstall Vistrello.");
        break;
    case Status::NotRegistered:
        // The path goes in after translation, so the lookup sees the fixed English text with %s
        // still in it: for /tmp/a.scr the English reads "Unable to write to /tmp/a.scr".
        message = texts.translated("Unable to write to %s").replace(QStringLiteral("%s"), FromPath(result.Path));
        break;
    case Status::NotRemoved:
        message = texts.translated("Could not delete %s").replace(QStringLiteral("%s"), FromPath(result.Path));
        break;
    }
    MessageBoxes::Show(parent, QMessageBox::Critical, kTitle, message, QMessageBox::Ok);
}

} // namespace

void Install(QWidget* parent, const TextLookup& text, std::string_view window, const std::string& source)
{
    const WindowTexts texts(text, window);
    const auto result = ScreensaverInstall::Install(source);
    if (result.Outcome != ScreensaverInstall::Status::Done) {
        ShowFailure(parent, texts, result);
        return;
    }
    // There is no one place to pick a screensaver on Linux desktops: the hint
    // names the desktop's own settings.
    MessageBoxes::Show(parent, QMessageBox::Information, kTitle,
        texts.translated("To enable Vistrello's Screensaver, open the screensaver settings ") + '\n'
            + texts.translated("and choose Driftglow from the list."),
        QMessageBox::Ok);
}

void Toggle(QWidget* parent, const TextLookup& text, const std::string& source)
{
    if (!ScreensaverInstall::IsInstalled()) {
        Install(parent, text, kPrefForm, source);
        return;
    }
    ShowFailure(parent, WindowTexts(text, kPrefForm), ScreensaverInstall::Remove());
}

} // namespace ScreensaverCommands
