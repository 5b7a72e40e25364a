/*
 * Shows the user guide as Markdown in a window that is a child of its owner. The owner's list of
 * children is the only record of an open help window: Show searches it, creates a window if there
 * is none, then loads the title and text afresh and brings the window forward.
 */
#include "main/ui/HelpWindow.h"

#include "main/logic/TextLookup.h"
#include "main/logic/UserGuide.h"
#include "main/ui/ApplicationIcon.h"

#include <QFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow& HelpWindow::Show(const std::string& systemFolder, const TextLookup& text, QWidget& owner)
{
    // An empty name matches any object name, so the type alone decides.
    auto* window = owner.findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr)
        window = new HelpWindow(owner);
    // Read on every opening: an edited or newly installed guide shows at once.
    window->setWindowTitle(QString::fromStdString(text.TranslateText("Vistrello Help", kHelpForm)));
    window->Load(UserGuideFile(systemFolder), text);
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

HelpWindow::HelpWindow(QWidget& owner)
    : QWidget(&owner, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing deletes the window and so takes it off the owner's children. The reference Show
    // returns is good only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ApplicationIcon());
    m_browser->setObjectName(QStringLiteral("brwGuide1"));
    // Web addresses in the guide go to the browser; the guide has no other links.
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDocumentMargin(14);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(680, 620);
}

void HelpWindow::Load(const std::string& guideFile, const TextLookup& text)
{
    const QString path = QFile::decodeName(guideFile.c_str());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The outer arg fills both places in one pass, so a "%2" inside the path is not taken for
        // a place marker. The backticks make Markdown show the path literally, underscores
        // included.
        m_browser->setMarkdown(QStringLiteral("# %1\n\n%2")
                                   .arg(QString::fromStdString(text.TranslateText("The user guide is missing", kHelpForm)),
                                       QString::fromStdString(
                                           text.TranslateText("It was looked for at %1.", kHelpForm))
                                           .arg(QStringLiteral("`%1`").arg(path))));
        return;
    }
    // Relative links to pictures resolve against the guide's own location, so this is set before
    // the text that holds them.
    m_browser->document()->setBaseUrl(QUrl::fromLocalFile(path));
    m_browser->setMarkdown(QString::fromUtf8(file.readAll()));
}
