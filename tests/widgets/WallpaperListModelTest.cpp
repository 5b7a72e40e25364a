/*
 * Checks that a model over a wallpaper list keeps a real tree view's selection and current row in
 * step with the list's entries. The tests change the list or the view's selection model, then read
 * the outcome back from both sides as strings of names. Appends and single removals have to arrive
 * as row signals that leave the selection standing; replacing or thinning out the whole list has
 * to end with the selection rebuilt from the entries.
 */
#include "main/ui/WallpaperListModel.h"

#include "tests/support/QtApplication.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WallpaperListModelTest : public testing::Test {
protected:
    // Members are built in this order: the application has to exist before the view, a widget, and
    // the list before the model built on it.
    QApplication& m_application = testsupport::EnsureQApplication();
    WallpaperList m_list;
    WallpaperListModel m_model{m_list};
    QTreeView m_view;

    // setModel gives the view a new selection model, so binding has to come second.
    void SetUp() override { m_view.setModel(&m_model); m_model.BindSelection(*m_view.selectionModel()); }

    // Numbering restarts at 0 on each call, so a second Fill adds entries whose names are already
    // in the list.
    void Fill(int count)
    {
        std::vector<TListItemInfo> infos;
        for (int i = 0; i < count; ++i)
            infos.push_back({"p" + std::to_string(i) + ".jpg", "/pictures/p" + std::to_string(i) + ".jpg", {}});
        m_list.AppendAll(std::move(infos));
    }
    // The user's selection: rows of the view, and the row the keyboard is on.
    void Select(const std::vector<int>& rows, int current)
    {
        QItemSelection selection;
        // Each range spans columns 0 and 1, because isRowSelected, which SelectedInView relies on,
        // wants the whole row.
        for (const int row : rows)
            selection.select(m_model.index(row, 0), m_model.index(row, 1));
        m_view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current row without disturbing the selection just made.
        m_view.selectionModel()->setCurrentIndex(m_model.index(current, 0), QItemSelectionModel::NoUpdate);
    }
    std::string SelectedInList() const
    {
        std::string names;
        for (const ListEntry& entry : m_list.Entries())
            if (entry.Selected())
                names += entry.Info.FileName.substr(0, entry.Info.FileName.find('.')) + " ";
        return names;
    }
    std::string SelectedInView() const
    {
        std::string names;
        for (int row = 0; row < m_model.rowCount(); ++row)
            if (m_view.selectionModel()->isRowSelected(row, {}))
                names += m_model.index(row, 0).data().toString().section(QLatin1Char('.'), 0, 0).toStdString() + " ";
        return names;
    }
    std::string CurrentName() const { return m_view.currentIndex().data().toString().toStdString(); }
};

TEST_F(WallpaperListModelTest, RowsFollowTheListOneChangeAtATime)
{
    Fill(4);
    Select({1, 3}, 3);
    EXPECT_EQ(SelectedInList(), "p1 p3 ") << "the user's selection reaches the entries";

    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m_model, &QAbstractItemModel::modelReset);
    Fill(2);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 4);
    EXPECT_EQ(inserted[0][2].toInt(), 5);
    EXPECT_EQ(CurrentName(), "p3.jpg") << "the current row survives adding";

    m_list.Remove(m_list.At(0).Id()); // p0
    // The first removal moved p2 from row 2 to row 1. What stays is p1, p3 and the second p0 and
    // p1, and that later p1 must not become selected through its name.
    m_list.Remove(m_list.At(1).Id()); // p2
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(reset.size(), 0) << "the view is never rebuilt for an add or a delete";
    EXPECT_EQ(CurrentName(), "p3.jpg") << "the current row survives deleting";
    EXPECT_EQ(SelectedInView(), "p1 p3 ");
    EXPECT_EQ(SelectedInList(), "p1 p3 ");
    EXPECT_EQ(m_model.rowCount(), 4);
    EXPECT_EQ(m_model.index(1, 1).data().toString(), QStringLiteral("/pictures/p3.jpg"));
    EXPECT_EQ(m_model.IdAt(m_model.index(1, 0)), m_list.At(1).Id());
}

TEST_F(WallpaperListModelTest, AResetRebuildsTheSelectionFromTheEntriesAsRanges)
{
    Fill(40);
    Select({}, 30);
    // Every third entry selected (as a list file stores them), then many
    // scattered removals: both reach the view as resets.
    WallpaperList loaded;
    for (int i = 0; i < 40; ++i) {
        loaded.Append(TListItemInfo{"q" + std::to_string(i), "/q" + std::to_string(i), {}});
        loaded.At(static_cast<std::size_t>(i)).SetSelected(i >= 10 && i < 20);
    }
    loaded.At(25).SetSelected(true);
    m_list.ReplaceWith(std::move(loaded));
    EXPECT_EQ(m_view.selectionModel()->selection().size(), 2) << "one range per run of selected rows";
    EXPECT_EQ(m_list.SelectedCount(), 11u);
    EXPECT_FALSE(m_view.currentIndex().isValid()) << "the old current entry is gone";

    Select({12, 25}, 25);
    // Digit characters have the parity of their digits, so this drops the even names but q12. Of
    // 40 entries 21 stay, and q25 moves from row 25 to row 13.
    m_list.RemoveIf([](const ListEntry& entry) { return entry.Info.FileName.back() % 2 == 0 && entry.Info.FileName != "q12"; });
    EXPECT_EQ(SelectedInView(), SelectedInList());
    EXPECT_EQ(SelectedInList(), "q12 q25 ");
    EXPECT_EQ(CurrentName(), "q25") << "the current row is found again after a reset";
}

} // namespace
