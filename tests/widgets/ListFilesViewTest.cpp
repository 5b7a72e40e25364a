// The list view on its own: row heights and widths, what is drawn where, and
// when thumbnails are asked for and applied.

#include "main/ui/ListFilesView.h"

#include "common/ListFile.h"
#include "main/ui/ThumbnailLoader.h"
#include "main/ui/WallpaperListModel.h"
#include "main/ui/WorkerPool.h"
#include "platform/graphics/Codecs.h"
#include "tests/support/HeldWorker.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The margin of 24 per channel absorbs what JPEG coding and scaling do to a flat colour. Red
// 0xD02020 and blue 0x2040C0 differ by 176 in the red channel alone (208 against 32), so it can't
// confuse them.
bool Near(QRgb actual, std::uint32_t expected)
{
    const QColor a(actual);
    const QColor e(QRgb(expected | 0xFF000000u));
    return std::abs(a.red() - e.red()) < 24 && std::abs(a.green() - e.green()) < 24 && std::abs(a.blue() - e.blue()) < 24;
}

std::vector<std::uint8_t> ThumbnailBytes(int width, int height, std::uint32_t colour)
{
    const std::string jpeg = platform::EncodeJpeg(testsupport::TwoColourPicture(width, height, colour, colour), 90);
    return {jpeg.begin(), jpeg.end()};
}

// Members are destroyed in reverse order, so the view goes before the pool, model and list it was
// built on; keep m_view below them. Most tests fill the list, call Create, attach their signal
// spies and then call Paint. The spies have to be there first, because painting is what makes the
// view ask for thumbnails.
class ListFilesViewTest : public testing::Test {
protected:
    QApplication& m_application = testsupport::EnsureQApplication();
    WallpaperList m_list;
    WallpaperListModel m_model{m_list};
    WorkerPool m_pool{nullptr, 1};
    // The view reads this through the lambda given in Create. Tests that flip it on a live view
    // follow with Reinitialize or reset before they measure anything.
    bool m_showImages = true;
    std::unique_ptr<ListFilesView> m_view;
    std::string m_folder = testsupport::MakeFolder("pictures");

    // A second call replaces the view, so the selection is bound again: a selection model belongs
    // to its view. The size matters to the numbers in the tests, since 300 pixels hold three rows
    // of 85 and part of a fourth.
    void Create()
    {
        m_view = std::make_unique<ListFilesView>(m_list, m_model, m_pool, [this] { return m_showImages; });
        m_model.BindSelection(*m_view->selectionModel());
        m_view->resize(420, 300);
        m_view->show();
    }
    // Nothing is written to disk: the entry points at m_folder + name whether or not that file
    // exists. Tests that need a real picture write it themselves.
    EntryId Add(const std::string& name, std::vector<std::uint8_t> thumbnail = {})
    {
        return m_list.Append(TListItemInfo{name, m_folder + name, std::move(thumbnail)});
    }
    // `count` grey JPEGs, listed.
    std::vector<EntryId> AddPictures(int count)
    {
        // On a list that was empty before, ids[i] is the entry in row i, and the queue tests count
        // on that.
        std::vector<EntryId> ids;
        for (int i = 0; i < count; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            testsupport::WriteJpegFile(m_folder + name, testsupport::TwoColourPicture(120, 90, 0x808080, 0x808080));
            ids.push_back(Add(name));
        }
        return ids;
    }
    // Paints now, as a repaint would, and returns what was drawn.
    QImage Paint() { return m_view->viewport()->grab().toImage(); }
    int RowHeight(int row) const { return m_view->visualRect(m_model.index(row, 0)).height(); }
    // Each try turns the event loop, because finished thumbnails reach the list through it. An
    // empty queue alone doesn't show that the expected effect took place, so pass `done` to wait
    // for that too. Assert the result, as running out of time also ends the wait.
    bool Settle(const std::function<bool()>& done = {}, std::chrono::milliseconds timeout = 10s)
    {
        return testsupport::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return m_pool.PendingCount() == 0 && (!done || done());
            },
            timeout);
    }
};

TEST_F(ListFilesViewTest, RowHeightsAndColumnWidthsFollowShowImagesAndStoredRowsKeepTheirs)
{
    m_showImages = false;
    Add("a.jpg");
    ListEntry stored;
    stored.Info = {"stored.jpg", m_folder + "stored.jpg", {}};
    // Height and flag go together: with kInitialised set, the first paint leaves the 85 alone
    // although thumbnails are off, while a.jpg without the flag gets 17.
    stored.RowHeight = 85;
    stored.RowState |= ListEntry::kInitialised; // as a list saved with thumbnails shown
    m_list.Append(stored);
    Create();
    Paint();
    EXPECT_EQ(RowHeight(0), 17);
    EXPECT_EQ(RowHeight(1), 85) << "a row read from a list file keeps its height";
    EXPECT_EQ(m_view->columnWidth(0), 200);
    EXPECT_EQ(m_view->columnWidth(1), 250);
    EXPECT_TRUE(m_view->header()->isVisible());
    EXPECT_TRUE(m_view->header()->sectionsMovable());

    // Unlike the first paint, Reinitialize also resets a row with a stored height. The third step
    // is needed for row 1: it starts at 85, so only there does it have to grow back from 17.
    const struct {
        bool showImages;
        int rowHeight;
        int firstColumn;
    } toggles[] = {{true, 85, 105}, {false, 17, 200}, {true, 85, 105}};
    for (const auto& t : toggles) {
        m_showImages = t.showImages;
        m_view->Reinitialize();
        Paint();
        for (int row : {0, 1})
            EXPECT_EQ(RowHeight(row), t.rowHeight) << "ShowImages " << t.showImages << ", row " << row;
        EXPECT_EQ(m_view->columnWidth(0), t.firstColumn);
        EXPECT_EQ(m_list.At(1).RowHeight, t.rowHeight) << "the height the list file will store";
    }
}

TEST_F(ListFilesViewTest, AThumbnailFromTheListFileIsDrawnAtOnceWithoutARequest)
{
    // Narrow and low: at the left margin, centred on the line 42 below the row's top.
    testsupport::WriteJpegFile(m_folder + "held.jpg", testsupport::TwoColourPicture(400, 200, 0x2040C0, 0x2040C0));
    Add("held.jpg", ThumbnailBytes(40, 20, 0xD02020));
    Create();
    QSignalSpy requested(&m_view->Thumbnails(), &ThumbnailLoader::Requested);
    const QImage shot = Paint();
    const QRect row = m_view->visualRect(m_model.index(0, 0));
    EXPECT_TRUE(Near(shot.pixel(row.left() + 4 + 20, row.top() + 42), 0xD02020));
    EXPECT_TRUE(Near(shot.pixel(row.left() + 4 + 1, row.top() + 33), 0xD02020));
    EXPECT_FALSE(Near(shot.pixel(row.left() + 4 + 20, row.top() + 30), 0xD02020)) << "centred vertically";
    EXPECT_FALSE(Near(shot.pixel(row.left() + 2, row.top() + 42), 0xD02020)) << "drawn from the margin on";
    EXPECT_FALSE(Near(shot.pixel(row.left() + 4 + 45, row.top() + 42), 0xD02020)) << "narrow ones stay left";
    EXPECT_EQ(requested.count(), 0);
}

TEST_F(ListFilesViewTest, AThumbnailWhoseListFileChangedIsMadeAnewFromThePicture)
{
    testsupport::WriteJpegFile(m_folder + "photo.jpg", testsupport::TwoColourPicture(200, 100, 0x2040C0, 0x2040C0));
    const std::string listPath = m_folder + "Files.vrl";
    WallpaperList saved;
    // The saved thumbnail is red and the picture blue, so the last sample tells whether stale
    // bytes or the picture were used.
    saved.Append(TListItemInfo{"photo.jpg", m_folder + "photo.jpg", ThumbnailBytes(60, 60, 0xD02020)});
    WriteListFile(listPath, saved, {});
    bool flag = false;
    LoadListFile(listPath, m_list, flag);
    // Another program adds to the file: the range no longer says what it holds.
    testsupport::WriteFile(listPath, testsupport::ReadFile(listPath) + "appended");
    Create();
    QSignalSpy requested(&m_view->Thumbnails(), &ThumbnailLoader::Requested);
    Paint();
    EXPECT_EQ(requested.count(), 1);
    ASSERT_TRUE(Settle([&] { return !m_list.At(0).Info.Thumbnail.Empty(); }));
    const QImage shot = Paint();
    const QRect row = m_view->visualRect(m_model.index(0, 0));
    EXPECT_TRUE(Near(shot.pixel(row.left() + 4 + 42, row.top() + 42), 0x2040C0));
}

TEST_F(ListFilesViewTest, WithShowImagesOffNothingIsRequestedAndHeldThumbnailsAreNotDrawn)
{
    m_showImages = false;
    testsupport::WriteJpegFile(m_folder + "real.jpg", testsupport::TwoColourPicture(200, 100, 0x20C040, 0x20C040));
    Add("real.jpg");
    Add("held.jpg", ThumbnailBytes(60, 60, 0xD02020));
    Create();
    QSignalSpy requested(&m_view->Thumbnails(), &ThumbnailLoader::Requested);
    const QImage shot = Paint();
    const QRect row = m_view->visualRect(m_model.index(1, 0));
    for (int x = row.left(); x < row.right(); x += 3)
        ASSERT_FALSE(Near(shot.pixel(x, row.center().y()), 0xD02020)) << x;
    // The event loop gets a turn before the count is read, so that a request made late would still
    // show.
    EXPECT_TRUE(Settle());
    EXPECT_EQ(requested.count(), 0);
    EXPECT_TRUE(m_list.At(0).Info.Thumbnail.Empty());
}

TEST_F(ListFilesViewTest, ARequestedThumbnailArrivesInTheEntryAndIsDrawn)
{
    testsupport::WriteJpegFile(m_folder + "wide.jpg", testsupport::TwoColourPicture(170, 85, 0x3050E0, 0x3050E0));
    Add("wide.jpg");
    m_list.At(0).RowHeight = 17; // a row stored while thumbnails were off: it grows to take its thumbnail
    m_list.At(0).RowState |= ListEntry::kInitialised;
    Create();
    QSignalSpy requested(&m_view->Thumbnails(), &ThumbnailLoader::Requested);
    Paint();
    ASSERT_TRUE(Settle([&] { return !m_list.At(0).Info.Thumbnail.Empty(); }));
    EXPECT_EQ(requested.count(), 1);
    const std::vector<std::uint8_t> jpeg = m_list.At(0).Info.Thumbnail.Read();
    // The size is read from the stored bytes, so the entry must hold a real JPEG. The width of 170
    // comes down to 85, and half the height, 42.5, is cut to 42.
    const platform::PictureSize size = platform::ReadJpegSize({reinterpret_cast<const char*>(jpeg.data()), jpeg.size()});
    EXPECT_EQ(size.Width, 85);
    EXPECT_EQ(size.Height, 42);
    EXPECT_EQ(RowHeight(0), 85);
    const QImage shot = Paint();
    const QRect row = m_view->visualRect(m_model.index(0, 0));
    EXPECT_TRUE(Near(shot.pixel(row.left() + 4 + 42, row.top() + 42), 0x3050E0));
    EXPECT_EQ(requested.count(), 1) << "an entry with its thumbnail is not asked for again";
}

TEST_F(ListFilesViewTest, AThumbnailForAnEntryGoneMeanwhileTouchesNothing)
{
    // Each case makes the requested id vanish in another way. In the last, an entry with the same
    // path stands in row 0 again, so a result matched by path instead of id would land in it.
    const struct {
        const char* name;
        std::function<void(WallpaperList&)> remove;
    } cases[] = {
        {"deleted", [](WallpaperList& list) { list.Remove(list.At(0).Id()); }},
        {"cleared", [](WallpaperList& list) { list.Clear(); }},
        {"replaced by a loaded list with the same path", [](WallpaperList& list) {
             WallpaperList loaded;
             loaded.Append(list.At(0).Info);
             list.ReplaceWith(std::move(loaded));
         }},
    };
    testsupport::WriteJpegFile(m_folder + "p.jpg", testsupport::TwoColourPicture(300, 200, 0x20C040, 0x20C040));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.Clear();
        const EntryId gone = Add("p.jpg");
        Create();
        QSignalSpy arrived(&m_view->Thumbnails(), &ThumbnailLoader::Arrived);
        Paint(); // the request is made; its result waits for the event loop
        // Had the result been delivered already, the removal would come too late to test anything.
        ASSERT_TRUE(m_pool.Pending(gone));
        c.remove(m_list);
        m_view->hide(); // no new requests for what replaced it
        ASSERT_TRUE(Settle());
        for (const auto& signal : arrived)
            EXPECT_NE(signal.at(0).value<EntryId>(), gone);
        for (const auto& entry : m_list.Entries())
            EXPECT_TRUE(entry.Info.Thumbnail.Empty());
    }
}

TEST_F(ListFilesViewTest, AFailingPictureIsAskedForAgainOnlyOnceItsFileChanged)
{
    testsupport::WriteFile(m_folder + "broken.jpg", "not a picture");
    Add("broken.jpg");
    Add("absent.png");
    Create();
    QSignalSpy requested(&m_view->Thumbnails(), &ThumbnailLoader::Requested);
    QSignalSpy failed(&m_view->Thumbnails(), &ThumbnailLoader::Failed);
    Paint();
    ASSERT_TRUE(Settle([&] { return failed.count() == 2; }));
    EXPECT_EQ(requested.count(), 2);
    for (int i = 0; i < 3; ++i)
        Paint();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(requested.count(), 2) << "repaints ask for nothing";

    // Both files now hold a good JPEG, so each is asked for once more and `requested` goes from 2
    // to 4. broken.jpg succeeds, while absent.png fails again over its extension, which takes
    // `failed` from 2 to 3.
    testsupport::WriteJpegFile(m_folder + "broken.jpg", testsupport::TwoColourPicture(90, 90, 0x20C040, 0x20C040));
    testsupport::WriteJpegFile(m_folder + "absent.png", testsupport::TwoColourPicture(90, 90, 0x20C040, 0x20C040));
    Paint();
    ASSERT_TRUE(Settle([&] { return !m_list.At(0).Info.Thumbnail.Empty(); }));
    EXPECT_EQ(requested.count(), 4) << "changed files are asked for again";
    EXPECT_EQ(failed.count(), 3) << "a JPEG named .png is not decoded as PNG";
}

TEST_F(ListFilesViewTest, RowsScrolledAwayBeforeTheirTurnLeaveTheQueue)
{
    m_showImages = true;
    const std::vector<EntryId> ids = AddPictures(30);
    // The pool is blocked before the view exists, so requests stay in the queue where they can be
    // inspected. With a free worker, row 0 might be finished before the view scrolls and the
    // outcome would depend on timing.
    testsupport::HeldWorker worker(m_pool);
    ASSERT_TRUE(worker.Held());
    Create();
    Paint();
    ASSERT_TRUE(m_pool.Pending(ids[0]));
    m_view->scrollToBottom();
    Paint();
    EXPECT_FALSE(m_pool.Pending(ids[0])) << "out of view";
    EXPECT_TRUE(m_pool.Pending(ids[29]));
    worker.Release();
    ASSERT_TRUE(Settle([&] { return !m_list.At(29).Info.Thumbnail.Empty(); }));
    EXPECT_TRUE(m_list.At(0).Info.Thumbnail.Empty());
}

TEST_F(ListFilesViewTest, ThumbnailsOfAPageAboveAndBelowAreMadeAfterTheRowsInView)
{
    m_showImages = true;
    const std::vector<EntryId> ids = AddPictures(40);
    testsupport::HeldWorker worker(m_pool);
    ASSERT_TRUE(worker.Held());
    Create();
    // Rows 0-3 of 85 pixels in a view 300 high: row 3 shows in part.
    m_view->verticalScrollBar()->setValue(m_view->visualRect(m_model.index(12, 0)).top());
    Paint();
    std::vector<int> arrived;
    QObject::connect(&m_view->Thumbnails(), &ThumbnailLoader::Arrived,
        [&](EntryId id) { arrived.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin())); });
    const auto rows = m_view->indexAt(QPoint(0, 0)).row();
    const auto last = m_view->indexAt(QPoint(0, m_view->viewport()->height() - 1)).row();
    // With `rows` at 12 and `last` at 15, `page` is 4: rows 8 to 19 must be queued, 12 in all or 3
    // * page, and rows 7 and 20 must not. This comparison has to come before Release, while
    // nothing can leave the queue by being finished.
    const int page = last - rows + 1;
    for (int row = 0; row < 40; ++row) {
        const bool wanted = row >= rows - page && row <= last + page;
        EXPECT_EQ(m_pool.Pending(ids[static_cast<std::size_t>(row)]), wanted) << row;
    }
    worker.Release();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(3 * page));
    // The order inside the first page is left open, hence the sort. After it two places are fixed:
    // in the example above, arrived[4] is row 16 and arrived[5] is row 11.
    std::vector<int> firstArrived(arrived.begin(), arrived.begin() + page);
    std::sort(firstArrived.begin(), firstArrived.end());
    for (int i = 0; i < page; ++i)
        EXPECT_EQ(firstArrived[static_cast<std::size_t>(i)], rows + i) << "the rows in view first";
    EXPECT_EQ(arrived[static_cast<std::size_t>(page)], last + 1) << "then the nearest below";
    EXPECT_EQ(arrived[static_cast<std::size_t>(page) + 1], rows - 1) << "and above";

    // A page down shows finished thumbnails: nothing more to make.
    QSignalSpy requested(&m_view->Thumbnails(), &ThumbnailLoader::Requested);
    // visualRect counts from the top of the viewport, so the scroll value is added to get a
    // position in the whole list. With row 12 at the top the value is 12 * 85 = 1020 and row 16
    // lies at 340, which gives 1360 = 16 * 85.
    m_view->verticalScrollBar()->setValue(m_view->visualRect(m_model.index(last + 1, 0)).top()
        + m_view->verticalScrollBar()->value());
    Paint();
    for (int row = last + 1; row <= last + page; ++row)
        EXPECT_FALSE(m_list.At(static_cast<std::size_t>(row)).Info.Thumbnail.Empty()) << row;
    for (const QList<QVariant>& call : requested)
        EXPECT_GT(std::find(ids.begin(), ids.end(), call.at(0).value<EntryId>()) - ids.begin(), last + page)
            << "only rows ahead of the new view are asked for";
}

TEST_F(ListFilesViewTest, AnEmptyListSaysHowToAddPictures)
{
    Create();
    m_view->SetEmptyHints(testsupport::Q("Add pictures with Add."), testsupport::Q("It lives in the tray."));
    // Rows of the hint's ink across the middle of the view.
    const auto inkRows = [this] {
        const QImage drawn = Paint();
        // This pixel near the corner is taken as the background. Each line of the viewport then
        // counts once if it has a pixel of another colour, however many there are.
        const QRgb base = drawn.pixel(2, 2);
        int rows = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) != base) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    EXPECT_GT(inkRows(), 5);
    Add("p.jpg");
    m_showImages = false;
    // The reset makes the view lay out its rows again for the flag changed just before.
    m_view->reset();
    const int withAnEntry = inkRows();
    EXPECT_LE(withAnEntry, ListFilesDelegate::kTextRowHeight) << "one row and no hint";
}

TEST_F(ListFilesViewTest, TurningThumbnailsOnOrOffKeepsTheRowAtTheTop)
{
    m_showImages = false;
    for (int i = 0; i < 100; ++i)
        Add("p" + std::to_string(i) + ".jpg");
    Create();
    // Row 50 starts at 50 * 17 = 850 with names only and at 50 * 85 = 4250 with thumbnails.
    // Reinitialize has to move the scroll position along with the heights: left at 850, the taller
    // layout would have row 10 at the top.
    m_view->scrollTo(m_model.index(50, 0), QAbstractItemView::PositionAtTop);
    for (const bool showImages : {true, false}) {
        m_showImages = showImages;
        m_view->Reinitialize();
        Paint();
        EXPECT_EQ(m_view->visualRect(m_model.index(50, 0)).top(), 0) << "ShowImages " << showImages;
    }
}

TEST_F(ListFilesViewTest, KeysAndClicksReachEveryRowWhileRowsGrowAsTheyAreFirstDrawn)
{
    // Added rows are 17 high until drawn with thumbnails on, then 85: the
    // rows a key or a click lands on must still be the ones in view.
    for (int i = 0; i < 200; ++i)
        Add("p" + std::to_string(i) + ".jpg");
    Create();
    m_view->setFocus();
    Paint();
    const auto inView = [&](int row) {
        const QRect rect = m_view->visualRect(m_model.index(row, 0));
        // bottom() is the last line inside the rectangle, so `<` still accepts a row that ends
        // flush with the viewport's edge.
        return rect.height() == 85 && rect.top() >= 0 && rect.bottom() < m_view->viewport()->height();
    };
    const auto current = [&] { return m_view->currentIndex().row(); };

    // The rows near the end have not been drawn yet, so the jump starts out from heights of 17
    // that become 85 on arrival.
    QTest::keyClick(m_view.get(), Qt::Key_End);
    Paint();
    EXPECT_EQ(current(), 199);
    EXPECT_TRUE(inView(199)) << "End shows the last row";
    EXPECT_EQ(m_view->verticalScrollBar()->value(), m_view->verticalScrollBar()->maximum()) << "the scroll bar at its end";
    QTest::keyClick(m_view.get(), Qt::Key_PageUp);
    Paint();
    const int moved = m_view->visualRect(m_model.index(199, 0)).top()
        - m_view->visualRect(m_model.index(current(), 0)).top();
    // A page may differ from the viewport by about one row. Counted in 17 pixel rows, 300 pixels
    // would be some 17 rows, and at 85 pixels each that is nearly five screens.
    EXPECT_GT(moved, m_view->viewport()->height() - 85) << "a page of 85-pixel rows";
    EXPECT_LE(moved, m_view->viewport()->height() + 85);
    EXPECT_TRUE(inView(current()));
    QTest::keyClick(m_view.get(), Qt::Key_Home);
    QTest::keyClick(m_view.get(), Qt::Key_PageDown);
    Paint();
    EXPECT_TRUE(inView(current())) << "row " << current();

    // Shift+click from the current row selects the rows between, whatever was drawn before.
    const int from = current();
    // End makes 199 the anchor, so Shift+click on 198 selects two rows. The plain click on 197
    // then moves the anchor, and the next Shift+click reaches back from it: with `from` at 3, that
    // is 197 - 3 + 1 = 195 rows.
    QTest::keyClick(m_view.get(), Qt::Key_End);
    Paint();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
        m_view->visualRect(m_model.index(198, 1)).center());
    EXPECT_EQ(m_list.SelectedCount(), 2u) << "the anchor moved to 199 with End";
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(m_model.index(197, 0)).center());
    m_view->scrollTo(m_model.index(from, 0));
    Paint();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
        m_view->visualRect(m_model.index(from, 0)).center());
    EXPECT_EQ(m_list.SelectedCount(), static_cast<std::size_t>(197 - from + 1));
    EXPECT_TRUE(m_list.At(static_cast<std::size_t>(from)).Selected());
    EXPECT_TRUE(m_list.At(197).Selected());
    EXPECT_FALSE(m_list.At(198).Selected());
    // Below the last row nothing is hit: a click there clears the selection.
    m_view->scrollToBottom();
    Paint();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
        QPoint(10, m_view->visualRect(m_model.index(199, 0)).bottom() + 5));
    EXPECT_EQ(m_list.SelectedCount(), 0u);
}

} // namespace

namespace {

// The darkest grey in a cell right of the current-entry bar: black text is near 0, greyed text well above.
int DarkestIn(const QImage& shot, const QRect& cell)
{
    int darkest = 255;
    // The width is clipped to the picture because a column can run past the view: with names only,
    // the second spans 200 to 450 in a view 420 wide, and QImage::pixel gives no valid colour out
    // there.
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left() + 4; x < std::min(cell.right(), shot.width()); ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    return darkest;
}

TEST_F(ListFilesViewTest, RowsAWallpaperChangeCannotUseAreGreyedAndTheCurrentRowIsMarked)
{
    testsupport::WriteJpegFile(m_folder + "good.jpg", testsupport::TwoColourPicture(90, 90, 0x20C040, 0x20C040));
    testsupport::WriteFile(m_folder + "broken.jpg", "not a picture");
    const EntryId good = Add("good.jpg");
    Add("broken.jpg");
    Add("gone.jpg", ThumbnailBytes(60, 60, 0xD02020));
    Create();
    m_view->SetCurrentEntrySource([good] { return good; });
    QSignalSpy failed(&m_view->Thumbnails(), &ThumbnailLoader::Failed);
    Paint();
    // broken.jpg is the one expected failure, as gone.jpg holds a thumbnail and needs no request.
    // Both results must be in before the rows are judged.
    ASSERT_TRUE(Settle([&] { return failed.count() == 1 && !m_list.At(0).Info.Thumbnail.Empty(); }));

    for (const bool showImages : {true, false}) {
        SCOPED_TRACE(showImages ? "thumbnails" : "names");
        m_showImages = showImages;
        m_view->Reinitialize();
        const QImage shot = Paint();
        const auto cell = [&](int row, int column) { return m_view->visualRect(m_model.index(row, column)); };
        const QColor mark = m_view->palette().color(QPalette::Highlight);
        EXPECT_EQ(QColor(shot.pixel(1, cell(0, 0).center().y())), mark) << "the current row";
        EXPECT_NE(QColor(shot.pixel(1, cell(1, 0).center().y())), mark);
        // Silver is grey 192, so a usable path has to reach 195 or darker, while a greyed one
        // stays at 215 or lighter. Names are darker: below 90 when usable, at least 120 when
        // greyed.
        EXPECT_LE(DarkestIn(shot, cell(0, 1)), 195) << "a usable row's path, in silver";
        for (const int row : {1, 2}) {
            EXPECT_GE(DarkestIn(shot, cell(row, 1)), 215) << "greyed path, row " << row;
            EXPECT_GE(DarkestIn(shot, cell(row, 0)), 120) << "greyed name, row " << row;
        }
        if (showImages) {
            EXPECT_LT(DarkestIn(shot, cell(1, 0)), 220) << "the name stands where no thumbnail will come";
            // This samples the middle of the 60 by 60 thumbnail. Mixed half and half with white,
            // 0xD02020 would be about (231, 143, 143): green is off by 111, too far for Near, yet
            // red still leads it by 88.
            const QColor faded(shot.pixel(cell(2, 0).left() + 4 + 30, cell(2, 0).top() + 42));
            EXPECT_FALSE(Near(faded.rgb(), 0xD02020)) << "the held thumbnail of a missing file is faded";
            EXPECT_GT(faded.red(), faded.green() + 40) << "but still shown";
        } else {
            EXPECT_LT(DarkestIn(shot, cell(0, 0)), 90) << "a usable row's name";
        }
    }
}

} // namespace
