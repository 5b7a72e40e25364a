/*
 * Drives the preview window through the main window's commands, shortcuts and list selection, and
 * checks what it shows, where it opens and how it closes. Create writes one-colour JPEG files, a
 * list naming them and the settings, then shows a main window over them. Tests change the
 * selection with Select or key presses, open the preview with OpenPreview, and wait in the event
 * loop until ShownPicture names the expected file. The colour in the middle of the picture area
 * then tells which picture was really drawn. Opening and closing go through the same toggling
 * command, so a test that reopens the preview first waits until the old one is gone.
 */
#include "main/ui/TfrmPreview1.h"

#include "main/logic/WindowPlacement.h"
#include "main/ui/ListFilesView.h"
#include "platform/ini/IniFile.h"
#include "tests/support/Lists.h"
#include "tests/support/MainWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using testsupport::Named;
using testsupport::ProcessEventsUntil;
using testsupport::Q;

// Red steps through seven values and blue through three, so the first 21 indexes give 21 different
// colours, and none is black. Index 2 gives 0x6000C0; index 11 gives 0xA000C0, as 11 % 7 + 1 is 5
// and 11 % 3 + 1 is 3.
std::uint32_t PictureColour(int i)
{
    return 0x200000u * static_cast<std::uint32_t>(i % 7 + 1) + 0x40u * static_cast<std::uint32_t>(i % 3 + 1);
}

// Create must run first in a test: until then m_window is null and the helpers that go through it
// have nothing to work on.
class PreviewWindowTest : public testsupport::MainWindowFixture {
protected:
    // Full paths by index, in the order of the list, so a row number also finds its picture as
    // long as nothing has been deleted.
    std::vector<std::string> m_pictures;
    std::unique_ptr<testsupport::MainWindow> m_window;

    // A list of one-colour pictures, the colour telling them apart, and the
    // window over it, shown.
    void Create(int count, const std::vector<std::pair<int, std::string>>& replaced = {})
    {
        const std::string folder = testsupport::MakeFolder("pictures");
        for (int i = 0; i < count; ++i) {
            m_pictures.push_back(folder + "picture" + std::to_string(i) + ".jpg");
            // Both colours are the same, so the sampled middle pixel never falls on a border
            // between two. JPEG is lossy, which is why the tests compare with NearColour and not
            // for equality.
            testsupport::WriteJpegFile(
                m_pictures.back(), testsupport::TwoColourPicture(320, 240, PictureColour(i), PictureColour(i)));
        }
        // Runs after the loop so that the given bytes overwrite a valid JPEG; the path stays in
        // the list. An index must be below count.
        for (const auto& [index, bytes] : replaced)
            testsupport::WriteFile(m_pictures[index], bytes);
        testsupport::WriteListOf(m_system + "Files.vrl", m_pictures);
        WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
        // Qualified because this class's own Create hides the inherited one. The pictures, list
        // and settings are on disk by now, before the window exists.
        m_window = MainWindowFixture::Create();
        m_window->show();
    }

    QAction* Command(const char* name) const { return Named<QAction>(*m_window, name); }
    ListFilesView* ListView() const { return Named<ListFilesView>(*m_window, "vdtListFiles1"); }
    // Null when the main window has no such child, which is how the tests see that a closed
    // preview was really destroyed and not just hidden.
    TfrmPreview1* Preview() const { return m_window->findChild<TfrmPreview1*>(QStringLiteral("frmPreview1")); }

    // Replaces the selection with the given rows, covering columns 0 and 1 of each. An empty
    // vector clears the selection and leaves the current index where it was.
    void Select(const std::vector<int>& rows) const
    {
        QItemSelection selection;
        const QAbstractItemModel* model = ListView()->model();
        for (const int row : rows)
            selection.select(model->index(row, 0), model->index(row, 1));
        // Moves the current index without touching the selection; the one select call below then
        // makes the whole change in a single step.
        if (!rows.empty())
            ListView()->selectionModel()->setCurrentIndex(model->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
        ListView()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    // The command toggles, so call this only while no preview is open; otherwise it would close
    // the open one. The failed expectation does not stop the test, so callers assert the result
    // before using it.
    TfrmPreview1* OpenPreview() const
    {
        Command("actPreview1")->trigger();
        TfrmPreview1* preview = Preview();
        EXPECT_NE(preview, nullptr);
        return preview;
    }

    // Picture is an index into m_pictures. Decoding finishes while events are processed, so the
    // result cannot be read straight after a selection.
    bool WaitUntilShown(const TfrmPreview1& preview, int picture) const
    {
        return ProcessEventsUntil([&] { return preview.ShownPicture() == m_pictures[picture]; });
    }

    // The colour in the middle of the picture area; the area stays black until a picture comes.
    static std::uint32_t ShownColour(const TfrmPreview1& preview)
    {
        auto* area = Named<QWidget>(preview, "imgPreview1");
        const QImage image = area->grab().toImage();
        // The mask drops the alpha byte: 0xFF6000C0 becomes 0x6000C0, and opaque black becomes 0.
        return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFFu;
    }

    void PopupOpens() const { m_window->OpenPopup(); }
};

TEST_F(PreviewWindowTest, PreviewCommandAndTheWindowsOwnCloseBothClearTheCheckMark)
{
    Create(1);
    TfrmPreview1* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(preview->size(), QSize(320, 240)) << "room for the title, the buttons and a picture";
    EXPECT_EQ(preview->minimumSize(), QSize(130, 160));
    EXPECT_EQ(Named<QPushButton>(*preview, "btnDelete1")->text(), Q("&Delete"));
    EXPECT_EQ(Named<QPushButton>(*preview, "btnClose1")->text(), Q("C&lose")) << "the translated caption on opening";
    EXPECT_EQ(Named<QAction>(*preview, "Setaswallpaper1")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(Command("actPreview1")->isChecked());
    // The popup is opened before each look at the mark of miPreview1, while the mark of
    // actPreview1 is read directly.
    PopupOpens();
    EXPECT_TRUE(Command("miPreview1")->isChecked());

    Command("miPreview1")->trigger();
    EXPECT_FALSE(Command("actPreview1")->isChecked());
    // The mark is already off straight after the trigger, but the window's destruction is given
    // time in the event loop.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Preview() == nullptr; })) << "disposed of";
    PopupOpens();
    EXPECT_FALSE(Command("miPreview1")->isChecked());

    // Its own Close button and its close box: closed, and the mark goes too.
    for (const bool closeBox : {false, true}) {
        preview = OpenPreview();
        ASSERT_NE(preview, nullptr);
        if (closeBox)
            preview->close();
        else
            QTest::mouseClick(Named<QPushButton>(*preview, "btnClose1"), Qt::LeftButton);
        EXPECT_TRUE(ProcessEventsUntil([&] { return Preview() == nullptr; })) << closeBox;
        EXPECT_FALSE(Command("actPreview1")->isChecked()) << closeBox;
        PopupOpens();
        EXPECT_FALSE(Command("miPreview1")->isChecked()) << closeBox;
    }

    // F2 opens it again; hiding the main window closes it.
    m_window->activateWindow();
    // A shortcut reaches its action only in the active window, and activation may take effect only
    // after some events, so F2 must wait for it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_window->isActiveWindow(); }));
    QTest::keyClick(m_window.get(), Qt::Key_F2);
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return ListView()->hasFocus(); })) << "the list keeps the keyboard";
    m_window->close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return Preview() == nullptr; }));
    EXPECT_FALSE(Command("actPreview1")->isChecked());
}

TEST_F(PreviewWindowTest, OpeningShowsThePictureOnlyWithExactlyOneSelected)
{
    Create(3);
    struct Case {
        std::vector<int> Selected;
        bool Shown;
    };
    // The sizes 0, 2 and 1 differ, so the trace below is enough to name the failing case.
    for (const Case& c : {Case{{}, false}, Case{{0, 1}, false}, Case{{2}, true}}) {
        SCOPED_TRACE(c.Selected.size());
        Select(c.Selected);
        TfrmPreview1* preview = OpenPreview();
        ASSERT_NE(preview, nullptr);
        if (c.Shown) {
            ASSERT_TRUE(WaitUntilShown(*preview, 2));
            EXPECT_EQ(preview->windowTitle(), Q("Preview - picture2.jpg"));
            EXPECT_TRUE(testsupport::NearColour(ShownColour(*preview), PictureColour(2)));
        } else {
            // There is no event to wait for when nothing should appear; the pause gives a wrongly
            // started decode time to show itself.
            QTest::qWait(100);
            EXPECT_EQ(preview->windowTitle(), Q("Preview"));
            EXPECT_EQ(ShownColour(*preview), 0u) << "black";
            EXPECT_FALSE(Named<QAction>(*preview, "Setaswallpaper1")->isEnabled()) << "nothing to apply";
        }
        Command("actPreview1")->trigger();
        // Without this wait the next round could find the old preview still among the window's
        // children.
        ASSERT_TRUE(ProcessEventsUntil([&] { return Preview() == nullptr; }));
    }
}

TEST_F(PreviewWindowTest, SelectionChangesEndWithTheLastSelectedPictureShown)
{
    Create(12);
    Select({0});
    TfrmPreview1* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    ListView()->setFocus();
    // Attached without waiting for picture 0, so its arrival may be counted along with those of
    // the key presses.
    QSignalSpy arrived(preview, &TfrmPreview1::PictureArrived);
    // Arrow keys as fast as events go: no waiting for any decode between them.
    for (int i = 1; i < 12; ++i)
        QTest::keyClick(ListView(), Qt::Key_Down);
    // Starting from row 0, eleven presses must reach row 11; this rules out lost keys before the
    // picture is judged.
    ASSERT_EQ(ListView()->currentIndex().row(), 11);
    ASSERT_TRUE(WaitUntilShown(*preview, 11));
    // The last picture is already shown here; the extra time would let a late decode of an earlier
    // one replace it.
    QTest::qWait(200);
    EXPECT_EQ(preview->ShownPicture(), m_pictures[11]) << "no older decode arrives after the last";
    EXPECT_LE(arrived.count(), 3) << "eleven selections: the one decoding at the time and the last, no backlog";
    EXPECT_EQ(preview->windowTitle(), Q("Preview - picture11.jpg"));
    EXPECT_TRUE(testsupport::NearColour(ShownColour(*preview), PictureColour(11)));

    // Larger: the picture follows the size; the decoded copy serves as long as it covers it.
    preview->resize(400, 500);
    const auto* area = Named<QWidget>(*preview, "imgPreview1");
    // The picture area takes the full width of the window, but only once the layout has handled
    // the resize.
    EXPECT_TRUE(ProcessEventsUntil([&] { return area->width() == 400; }));
    QTest::qWait(200);
    EXPECT_TRUE(testsupport::NearColour(ShownColour(*preview), PictureColour(11)));
}

TEST_F(PreviewWindowTest, UndecodablePictureKeepsThePreviousOneWithoutAMessageBox)
{
    // The second file has the name of a picture but holds plain text, so it can be read but not
    // decoded.
    Create(2, {{1, "this is no JPEG"}});
    Select({0});
    TfrmPreview1* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(WaitUntilShown(*preview, 0));

    // Attached after picture 0 has come and before the selection changes, so the first recorded
    // signal belongs to the broken file.
    QSignalSpy arrived(preview, &TfrmPreview1::PictureArrived);
    Select({1});
    ASSERT_TRUE(ProcessEventsUntil([&] { return !arrived.isEmpty(); }));
    // The first argument of the first signal tells whether the decode succeeded.
    EXPECT_FALSE(arrived.front().front().toBool());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no error box";
    EXPECT_EQ(preview->ShownPicture(), m_pictures[0]);
    EXPECT_EQ(preview->windowTitle(), Q("Preview - picture0.jpg"));
    EXPECT_TRUE(testsupport::NearColour(ShownColour(*preview), PictureColour(0)));
}

TEST_F(PreviewWindowTest, DeleteRemovesOnlyTheOneSelectedEntryAndKeepsThePicture)
{
    Create(3);
    Select({0, 1});
    TfrmPreview1* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    QTest::mouseClick(Named<QPushButton>(*preview, "btnDelete1"), Qt::LeftButton);
    EXPECT_EQ(m_window->List().Count(), 3u) << "two selected: nothing";

    Select({1});
    ASSERT_TRUE(WaitUntilShown(*preview, 1));
    QTest::mouseClick(Named<QPushButton>(*preview, "btnDelete1"), Qt::LeftButton);
    ASSERT_EQ(m_window->List().Count(), 2u);
    // Entry 1 was removed, so picture2 has moved up from index 2 to index 1.
    EXPECT_EQ(m_window->List().At(1).Info.FullPath, m_pictures[2]);
    EXPECT_EQ(Named<QLabel>(*m_window, "lblFiles1")->text(), Q("2"));
    EXPECT_FALSE(Command("actDelete1")->isEnabled()) << "as Delete selected leaves it: nothing selected";
    // The preview goes on showing the picture although its entry has left the list.
    EXPECT_EQ(preview->ShownPicture(), m_pictures[1]);
    EXPECT_TRUE(testsupport::NearColour(ShownColour(*preview), PictureColour(1)));
}

TEST_F(PreviewWindowTest, SetAsWallpaperAppliesThePictureShown)
{
    Create(2);
    Select({0});
    TfrmPreview1* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(WaitUntilShown(*preview, 0));
    // Only the file goes; its entry stays in the list and can still be selected.
    std::filesystem::remove(m_pictures[1]);
    Select({1});
    QTest::qWait(100);
    ASSERT_EQ(preview->ShownPicture(), m_pictures[0]) << "a missing file changes nothing";

    Named<QAction>(*preview, "Setaswallpaper1")->trigger();
    // Selection and preview differ at this point: picture 1 is selected and picture 0 is shown, so
    // this proves the command follows the preview.
    EXPECT_EQ(m_window->Engine().CurrentWallpaperFile(), m_pictures[0]);
    // Exactly one call reached the desktop, so the selection alone applied nothing.
    EXPECT_EQ(m_desktop.Calls.size(), 1u);
}

TEST_F(PreviewWindowTest, NearTheLeftScreenEdgeThePreviewGoesRightOfTheMainWindow)
{
    Create(1);
    const QRect available = m_window->screen()->availableGeometry();
    // The preview opens 320 wide: an offset of 600 leaves room for it to the left of the main
    // window, one of 10 does not.
    for (const int left : {available.left() + 600, available.left() + 10}) {
        // A first opening: no place remembered from the one before.
        platform::IniFile(m_system + "Settings.ini").DeleteKey(WindowPlacement::kSection, "frmPreview1");
        m_window->move(left, available.top() + 20);
        TfrmPreview1* preview = OpenPreview();
        ASSERT_NE(preview, nullptr);
        // Frame geometry includes the title bar and borders, so the positions compared are those
        // of the whole windows on the screen.
        const QRect main = m_window->frameGeometry();
        const QRect placed = preview->frameGeometry();
        EXPECT_TRUE(available.contains(placed)) << left;
        if (left > 200)
            EXPECT_EQ(placed.right() + 1, main.left() - 1) << "just left of the main window";
        else
        EXPECT_EQ(placed.top(), main.top() + (main.height() - placed.height()) / 2);
        EXPECT_EQ(placed.top(), main.top() + (main.height() - placed.height()) / 2);
        Command("actPreview1")->trigger();
        ASSERT_TRUE(ProcessEventsUntil([&] { return Preview() == nullptr; }));
    }
}

TEST_F(PreviewWindowTest, ThePreviewOpensAgainWhereTheUserLeftIt)
{
    Create(1);
    const QRect available = m_window->screen()->availableGeometry();
    m_window->move(available.left() + 400, available.top() + 20);
    TfrmPreview1* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    // Differs from the opening size of 320 by 240 and lies above the minimum of 130 by 160, so the
    // resize is not clamped and a match cannot come from the defaults.
    const QRect chosen(available.left() + 20, available.top() + 30, 240, 300);
    preview->resize(chosen.size());
    preview->move(chosen.topLeft());
    Command("actPreview1")->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Preview() == nullptr; }));

    preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    // The position counts the frame and the size does not, just as move and resize took them
    // above; comparing a frame rectangle would add the decorations to the size.
    EXPECT_EQ(QRect(preview->pos(), preview->size()), chosen);
}

} // namespace
