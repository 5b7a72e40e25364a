/*
 * Drives a real folder browse window through its named child widgets and records what it passes to
 * its add callback. The fixture makes a System folder, a text lookup on it and a callback that
 * appends to m_added; a test then selects a folder, clicks a button and compares captions, button
 * states and the recorded paths. A search goes on after the click returns, so tests run the event
 * loop until both Add and Close are enabled again before they read the result.
 */
#include "main/ui/TfrmBrowse1.h"

#include "common/VslToolsFiles.h"
#include "main/logic/TextLookup.h"
#include "tests/support/Process.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

using testsupport::Q;
using namespace std::chrono_literals;
using testsupport::Named;
using testsupport::ProcessEventsUntil;

class BrowseWindowTest : public testing::Test {
protected:
    QApplication& m_application = testsupport::EnsureQApplication();
    std::string m_system = testsupport::MakeFolder("System");
    // Built from m_system, so it has to stay declared after it: members are initialised in
    // declaration order.
    TextLookup m_text{m_system};
    std::vector<std::vector<std::string>> m_added;
    // Appends one entry per call, so m_added.size() counts the batches handed over, not the files
    // in them.
    std::function<void(std::vector<std::string>)> m_addFiles = [this](std::vector<std::string> paths) {
        m_added.push_back(std::move(paths));
    };

    // A folder holding `files` (relative paths).
    static std::string Tree(const std::string& name, const std::vector<std::string>& files)
    {
        // The root is used with its trailing slash: file names are appended directly, and tests
        // cut the last character off to compare with SelectedFolder().
        const std::string root = testsupport::MakeFolder(name);
        for (const auto& file : files) {
            // A name such as "sub/c.jpg" needs root/sub to exist before the file can be written.
            std::filesystem::create_directories(std::filesystem::path(root + file).parent_path());
            // Empty files are enough, since the search is expected to list them by name without
            // reading a picture.
            testsupport::WriteFile(root + file, "");
        }
        return root;
    }

    static QPushButton* Button(const TfrmBrowse1& window, const char* name) { return Named<QPushButton>(window, name); }

    // Serves as the sign that a search has ended: both buttons go off with the click on Add and
    // come back together.
    static bool ButtonsEnabled(const TfrmBrowse1& window)
    {
        return Button(window, "btnAdd1")->isEnabled() && Button(window, "btnClose1")->isEnabled();
    }
};

TEST_F(BrowseWindowTest, CaptionsShapeAndTranslation)
{
    {
        // This window lives only inside the block, before any language is set, so it shows the
        // English captions. The second one is created after SetLanguage and takes the new ones.
        TfrmBrowse1 window(m_addFiles, m_text);
        EXPECT_EQ(window.windowTitle(), Q("Browse for a folder"));
        EXPECT_EQ(window.windowType(), Qt::Dialog) << "a tool window would share the main window's keys (Alt+A twice)";
        EXPECT_EQ(window.size(), QSize(250, 341));
        EXPECT_EQ(window.minimumSize(), QSize(250, 300));
        EXPECT_EQ(Named<QLabel>(window, "Label1")->text(), Q("Path: "));
        EXPECT_EQ(Named<QLabel>(window, "lblPath1")->text(), Q("---"));
        EXPECT_EQ(Button(window, "btnAdd1")->text(), Q("&Add"));
        EXPECT_TRUE(Button(window, "btnAdd1")->font().bold());
        EXPECT_EQ(Button(window, "btnClose1")->text(), Q("C&lose"));
        auto* tree = Named<QTreeView>(window, "shlTree1");
        EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // The key is "Path:" without the blank of the caption "Path: ", yet the label must come out as
    // "Pfad: " with it. The second "&Add" belongs to another window's section; taking it would
    // show "&Falsch".
    testsupport::WriteFile(m_system + "Deutsch.lng",
        "[WordList#BrowseForm]\r\n"
        "Browse for a folder=Ordner suchen\r\n"
        "&Add=&Hinzu\r\n"
        "C&lose=&Schliessen\r\n"
        "Path:=Pfad:\r\n"
        "[WordList#MainForm]\r\n"
        "&Add=&Falsch\r\n");
    m_text.SetLanguage("Deutsch");
    TfrmBrowse1 window(m_addFiles, m_text);
    EXPECT_EQ(window.windowTitle(), Q("Ordner suchen"));
    EXPECT_EQ(Button(window, "btnAdd1")->text(), Q("&Hinzu"));
    EXPECT_EQ(Button(window, "btnClose1")->text(), Q("&Schliessen"));
    EXPECT_EQ(Named<QLabel>(window, "Label1")->text(), Q("Pfad: "));
}

TEST_F(BrowseWindowTest, PathLineShowsTheSelectedFolderShortenedToThePanel)
{
    // Long enough that it cannot fit the window's first width, which forces the "..." checked
    // below.
    const std::string deep = testsupport::MakeFolder(
        "a rather long folder name/another long folder name/and one more for good measure/pictures");
    const std::string shallow = testsupport::MakeFolder("pics");
    TfrmBrowse1 window(m_addFiles, m_text);
    window.show();
    auto* path = Named<QLabel>(window, "lblPath1");
    auto* panel = Named<QWidget>(window, "pnlBottom1");
    const QFontMetrics metrics(path->font());
    // Works out the text the label should hold: the folder without its trailing slash, shortened
    // to the panel's width less 20, then quoted. The width is read at each call, so the same
    // lambda also serves after the resize.
    const auto expected = [&](const std::string& folder) {
        const std::string shortened = VslTools::ShortenPath(folder.substr(0, folder.size() - 1), panel->width() - 20,
            [&](std::string_view text) { return metrics.horizontalAdvance(QString::fromUtf8(text.data(), text.size())); });
        return QString::fromStdString('"' + shortened + '"');
    };

    window.SelectFolder(shallow);
    EXPECT_EQ(path->text(), expected(shallow));
    window.SelectFolder(deep);
    EXPECT_EQ(path->text(), expected(deep));
    EXPECT_TRUE(path->text().contains(Q("..."))) << path->text().toStdString();
    EXPECT_TRUE(path->text().endsWith(Q("/pictures\"")));
    // Measures the text with its quotes, which were added after the shortening and so are not
    // covered by the width it was given.
    EXPECT_LE(metrics.horizontalAdvance(path->text()), path->width());

    // The line grows with the window and shows more of the path.
    const QString narrow = path->text();
    window.resize(900, 341);
    // The new width reaches the panel through layout events, so the comparison waits for it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return panel->width() > 800; }));
    EXPECT_EQ(path->text(), expected(deep));
    EXPECT_GT(path->text().size(), narrow.size());
}

TEST_F(BrowseWindowTest, AddsInKindOrderTwiceFromOneOpeningWithTheButtonsOffMeanwhile)
{
    const std::string root =
        Tree("tree", {"b.png", "a.jpg", "sub/c.jpg", "sub/d.jpeg", "sub/e.bmp", ".hidden/f.jpg", "g.txt"});
    TfrmBrowse1 window(m_addFiles, m_text);
    window.show();
    window.SelectFolder(root);
    ASSERT_EQ(window.SelectedFolder(), root.substr(0, root.size() - 1));

    // click() returns while the search is still under way, so the switched-off state can be
    // checked before any events are processed.
    Button(window, "btnAdd1")->click();
    EXPECT_FALSE(Button(window, "btnAdd1")->isEnabled());
    EXPECT_FALSE(Button(window, "btnClose1")->isEnabled());
    EXPECT_TRUE(Named<QWidget>(window, "pnlProgress1")->isVisible()) << "progress and Stop while it runs";
    ASSERT_TRUE(ProcessEventsUntil([&] { return ButtonsEnabled(window); }));
    EXPECT_FALSE(Named<QWidget>(window, "pnlProgress1")->isVisible());
    // Jpg and jpeg come first, then png, then bmp, with the root's files before those of sub
    // within a kind. The file under .hidden and g.txt are left out.
    const std::vector<std::string> expected{
        root + "a.jpg", root + "sub/c.jpg", root + "sub/d.jpeg", root + "b.png", root + "sub/e.bmp"};
    // All five files arrive in a single call.
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0], expected);

    // Given without a trailing slash this time. Only the three pictures below sub are expected, in
    // a second batch.
    window.SelectFolder(root + "sub");
    Button(window, "btnAdd1")->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ButtonsEnabled(window); }));
    ASSERT_EQ(m_added.size(), 2u);
    EXPECT_EQ(m_added[1], (std::vector<std::string>{root + "sub/c.jpg", root + "sub/d.jpeg", root + "sub/e.bmp"}));
    EXPECT_TRUE(window.isVisible()) << "it stays open for more";
}

TEST_F(BrowseWindowTest, AStoppedSearchAddsNothing)
{
    const std::string root = Tree("stopped", {"a.jpg", "sub/b.jpg"});
    TfrmBrowse1 window(m_addFiles, m_text);
    window.show();
    window.SelectFolder(root);
    Button(window, "btnAdd1")->click();
    // Follows the click on Add with no event processing between, so the search is stopped before
    // it can deliver anything through the event loop.
    Button(window, "btnStop1")->click();
    EXPECT_TRUE(ButtonsEnabled(window));
    // The condition is never true, so this waits out the full 300 ms and gives a late result the
    // chance to show up in m_added.
    ProcessEventsUntil([] { return false; }, 300ms);
    EXPECT_TRUE(m_added.empty());
    EXPECT_FALSE(window.Searching());
}

TEST_F(BrowseWindowTest, AFailedAddShowsTheErrorBoxAndGivesTheButtonsBack)
{
    const std::string root = Tree("failing", {"a.jpg"});
    // The callback's exception text is what the error box has to show.
    TfrmBrowse1 window([](std::vector<std::string>) -> void { throw std::runtime_error("out of room"); }, m_text);
    // Not modal here, so the error box is the one modal window to answer.
    window.setWindowModality(Qt::NonModal);
    window.show();
    window.SelectFolder(root);
    QString shown;
    // Arranged before the click, because the box waits for an answer once it is open. A failed
    // ASSERT leaves only this lambda; shown then stays empty and the wait below fails.
    testsupport::AnswerNextModal([&](QWidget* box) {
        auto* messageBox = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(messageBox, nullptr);
        shown = messageBox->text();
        messageBox->button(QMessageBox::Ok)->click();
    });
    Button(window, "btnAdd1")->click();
    // Enabled buttons alone do not prove that the box was answered, so the text it showed is
    // awaited as well.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ButtonsEnabled(window) && !shown.isEmpty(); }));
    EXPECT_EQ(shown, Q("out of room"));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(BrowseWindowTest, EscapeClosesAndFreesTheWindowButNotDuringASearch)
{
    const std::string root = Tree("escape", {"a.jpg"});
    // Allocated with new and not deleted here: closing has to free the window, and the QPointer
    // turns null when that happens.
    QPointer<TfrmBrowse1> window = new TfrmBrowse1(m_addFiles, m_text);
    window->show();
    window->SelectFolder(root);
    Button(*window, "btnAdd1")->click();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Close is off while it searches; so is Escape";
    ASSERT_TRUE(ProcessEventsUntil([&] { return ButtonsEnabled(*window); }));
    EXPECT_EQ(m_added.size(), 1u);

    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        // deleteLater works through a DeferredDelete event, which processing events by hand
        // outside a running event loop does not deliver, so it is sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}

} // namespace
