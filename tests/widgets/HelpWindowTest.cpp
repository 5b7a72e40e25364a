/*
 * Checks the help window with and without a guide in the System folder. The first test goes
 * through the main window's menu action and reads the rendered document back; the second calls
 * HelpWindow::Show directly and looks for the path in the text shown instead.
 */
#include "main/ui/HelpWindow.h"

#include "main/logic/TextLookup.h"
#include "tests/support/MainWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using testsupport::Named;

// Help > Contents renders the Markdown guide of the System folder in one
// window, which a second opening brings back instead of doubling.
TEST(HelpWindow, ContentsShowsTheRenderedGuideInOneWindow)
{
    testsupport::EnsureQApplication();
    const std::string system = testsupport::MakeFolder("System");
    // Made separately, because the guide is written into it on the next line.
    testsupport::MakeFolder("System/Help");
    // Holds a heading, bold and italic marks, so that each of them can be seen to vanish from the
    // plain text.
    testsupport::WriteFile(system + "Help/UserGuide.md", "# Getting started\n\nAdd **pictures** with *Add*.\n");
    testsupport::RecordingDesktop desktop;
    testsupport::MainWindow window(system, desktop);

    QAction* contents = Named<QAction>(window, "actContents1");
    ASSERT_NE(contents, nullptr);
    ASSERT_TRUE(contents->isVisible() && contents->isEnabled());
    contents->trigger();
    contents->trigger();

    // Help windows are children of the main window, so two openings that made two windows would
    // give a list of two here.
    const QList<HelpWindow*> helpWindows = window.findChildren<HelpWindow*>();
    ASSERT_EQ(helpWindows.size(), 1);
    HelpWindow& help = *helpWindows.front();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Vistrello Help"));
    // Rendered, not shown as source: the marks are gone, the heading is a heading.
    EXPECT_EQ(help.Browser().toPlainText(), QStringLiteral("Getting started\nAdd pictures with Add."));
    // The single # must become a real level 1 heading, which plain text alone could not show.
    EXPECT_EQ(help.Browser().document()->begin().blockFormat().headingLevel(), 1);
    help.close();
}

TEST(HelpWindow, AMissingGuideSaysWhereItWasLookedFor)
{
    testsupport::EnsureQApplication();
    const std::string system = testsupport::MakeFolder("System");
    QWidget owner;
    const TextLookup text(system);
    HelpWindow& help = HelpWindow::Show(system, text, owner);
    // The full path has to appear, not just the file name, so the reader learns which folder was
    // searched.
    EXPECT_TRUE(help.Browser().toPlainText().contains(QString::fromStdString(system + "Help/UserGuide.md")));
}

} // namespace
