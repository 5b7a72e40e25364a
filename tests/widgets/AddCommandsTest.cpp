// The main window's two ways of adding pictures: the Add dialog and the
// folder browser of Add Folder.

#include "main/ui/TfrmBrowse1.h"
#include "tests/support/MainWindow.h"

#include "platform/ini/IniFile.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QTest>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testsupport::Named;
using testsupport::ProcessEventsUntil;

class AddCommandsTest : public testsupport::MainWindowFixture {
protected:
    AddCommandsTest() { WriteSettings("ShowTray=0\r\n"); }

    static std::vector<std::string> Paths(const testsupport::MainWindow& window)
    {
        std::vector<std::string> paths;
        for (const auto& entry : window.List().Entries())
            paths.push_back(entry.Info.FullPath);
        return paths;
    }

    std::string BrowsePath() const
    {
        return platform::IniFile(m_system + "Settings.ini").ReadString("Settings", "BrowsePath", "?");
    }

    // Opens the Add dialog, lets `answer` see it, types `names` into its file
    // name box (pastes them, when there are several: the box's completion
    // takes over typed quotes) and clicks Open, as the user does.
    static void AddThroughDialog(testsupport::MainWindow& window, const QString& names, const std::function<void(QFileDialog&)>& answer)
    {
        bool answered = false;
        testsupport::AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
            auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The box has the focus while the user types: the dialog then
            // leaves the text alone as it selects the files it names.
            QApplication::setActiveWindow(dialog);
            fileName->setFocus();
            EXPECT_TRUE(fileName->hasFocus());
            fileName->clear();
            if (names.contains(u'"'))
                fileName->setText(names);
            else
                QTest::keyClicks(fileName, names);
            QPushButton* open = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
            EXPECT_TRUE(open->isEnabled()) << names.toStdString();
            QTest::mouseClick(open, Qt::LeftButton);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "Open did not take " << names.toStdString();
                dialog->reject();
            }
            answered = true;
        });
        Named<QAction>(window, "actAdd1")->trigger();
        EXPECT_TRUE(answered);
    }
};

TEST_F(AddCommandsTest, AddDialogTakesSeveralFilesAndMissingOnesAndRemembersTheFolder)
{
    const std::string folder = testsupport::MakeFolder("pictures");
    testsupport::WriteFile(folder + "a.jpg", "");
    testsupport::WriteFile(folder + "b.png", "");
    const auto window = Create();

    AddThroughDialog(*window, QStringLiteral("\"a.jpg\" \"b.png\""), [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add an Image"));
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        // Every extension the program reads, from the one table, and each new format by its name.
        EXPECT_EQ(dialog.nameFilters(),
            (QStringList{QStringLiteral("All (*.jpg *.jpeg *.png *.bmp *.webp *.heic *.heif *.avif *.jxl *.tif *.tiff *.gif)"),
                QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("JPEG Image File (*.jpeg)"),
                QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Portable Network Graphics (*.png)"),
                QStringLiteral("WebP (*.webp)"), QStringLiteral("HEIC (*.heic *.heif)"), QStringLiteral("AVIF (*.avif)"),
                QStringLiteral("JPEG XL (*.jxl)"), QStringLiteral("TIFF (*.tif *.tiff)"), QStringLiteral("GIF (*.gif)")}));
        EXPECT_EQ(dialog.selectedNameFilter(), dialog.nameFilters().front());
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("jpg"));
        dialog.setDirectory(QString::fromStdString(folder));
    });
    EXPECT_EQ(Paths(*window), (std::vector<std::string>{folder + "a.jpg", folder + "b.png"}));
    EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), QStringLiteral("2"));
    EXPECT_EQ(window->Engine().CurrentWallpaperFile(), folder + "a.jpg") << "the first added becomes current";
    EXPECT_EQ(BrowsePath(), folder);

    // The next Add opens where the last one took its files from, and a typed
    // name of a missing file is listed as it stands: alone, or among names
    // of files that exist, in the order typed.
    AddThroughDialog(*window, QStringLiteral("typed.jpg"), [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath() + '/', QString::fromStdString(folder));
    });
    testsupport::WriteFile(folder + "c.jpg", "");
    AddThroughDialog(*window, QStringLiteral("\"gone.png\" \"c.jpg\" \"later\""), [](QFileDialog&) {});
    EXPECT_EQ(Paths(*window), (std::vector<std::string>{folder + "a.jpg", folder + "b.png", folder + "typed.jpg",
                                  folder + "gone.png", folder + "c.jpg", folder + "later.jpg"}));
    EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), QStringLiteral("6"));
}

TEST_F(AddCommandsTest, TheListIsSavedSoonAfterAnAddWithoutAClose)
{
    const std::string folder = testsupport::MakeFolder("pictures");
    testsupport::WriteFile(folder + "a.jpg", "");
    const auto window = Create();
    AddThroughDialog(*window, QStringLiteral("a.jpg"), [&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(folder));
    });
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return testsupport::ReadList(m_system + "Files.vrl") == std::vector<std::string>{folder + "a.jpg"}; }, 5s))
        << "saved by the timer, the window still open";
}

TEST_F(AddCommandsTest, AddFolderOpensOneBrowserThatAddsToTheList)
{
    const std::string root = testsupport::MakeFolder("tree");
    for (const char* name : {"b.png", "a.jpg"})
        testsupport::WriteFile(root + name, "");
    const auto window = Create();
    // Room beside it on the test's small screen.
    window->setGeometry(20, 40, 300, 420);
    window->show();

    Named<QAction>(*window, "actAddFolder1")->trigger();
    auto* browser = window->findChild<TfrmBrowse1*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->isModal()) << "the list stays usable while it fills";
    EXPECT_FALSE(browser->frameGeometry().intersects(window->frameGeometry())) << "beside the window, not over the list";
    Named<QAction>(*window, "actAddFolder1")->trigger();
    EXPECT_EQ(window->findChildren<TfrmBrowse1*>().size(), 1) << "one browser at a time";

    browser->SelectFolder(root);
    Named<QPushButton>(*browser, "btnAdd1")->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->List().Count() == 2; }));
    EXPECT_EQ(Paths(*window), (std::vector<std::string>{root + "a.jpg", root + "b.png"}));
    EXPECT_EQ(Named<QLabel>(*window, "lblFiles1")->text(), QStringLiteral("2"));
    EXPECT_EQ(window->Engine().CurrentWallpaperFile(), root + "a.jpg");
}

} // namespace
