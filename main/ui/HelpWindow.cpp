#include "main/ui/HelpWindow.h"

#include "main/logic/UserGuide.h"
#include "main/ui/ApplicationIcon.h"

#include <QFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow& HelpWindow::Show(const std::string& systemFolder, QWidget& owner)
{
    auto* window = owner.findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr)
        window = new HelpWindow(owner);
    // Read on every opening: an edited or newly installed guide shows at once.
    window->Load(UserGuideFile(systemFolder));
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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vistrello Help"));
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

void HelpWindow::Load(const std::string& guideFile)
{
    const QString path = QFile::decodeName(guideFile.c_str());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_browser->setMarkdown(QStringLiteral("# The user guide is missing\n\nIt was looked for at `%1`.").arg(path));
        return;
    }
    m_browser->document()->setBaseUrl(QUrl::fromLocalFile(path));
    m_browser->setMarkdown(QString::fromUtf8(file.readAll()));
}
