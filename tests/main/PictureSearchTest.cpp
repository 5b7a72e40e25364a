/*
 * Checks the picture search in its two forms: FindPictures, which blocks and reports progress
 * through a callback, and PictureSearch, which walks on its own thread and signals its end. The
 * blocking form fixes the order and the counts, and the threaded one is then compared with it. The
 * rest covers stopping, where a result must be absent and not partial, and destruction during a
 * run.
 */
#include "main/logic/PictureSearch.h"

#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace {

using testsupport::MakeFolder;
using testsupport::WriteFile;

// A folder holding `files` (relative paths), made for the test.
std::string Tree(const std::string& name, const std::vector<std::string>& files)
{
    const std::string root = MakeFolder(name);
    for (const auto& file : files) {
        // Names such as sub/e/f.bmp need their folders first. The files stay empty, which is
        // enough because the search accepts them by name.
        std::filesystem::create_directories(std::filesystem::path(root + file).parent_path());
        WriteFile(root + file, "");
    }
    return root;
}

std::vector<std::string> Under(const std::string& root, const std::vector<std::string>& files)
{
    std::vector<std::string> paths;
    // The root is joined without a separator, so it has to end with one, as the paths from
    // MakeFolder do.
    for (const auto& file : files)
        paths.push_back(root + file);
    return paths;
}

TEST(FindPictures, GroupsByKindThenTreeOrderAndCountsItsProgress)
{
    const std::string root = Tree("tree", {"b.png", "a.jpg", "notes.txt", "sub/c.jpg", "sub/d.JPEG", "sub/e/f.bmp"});
    std::vector<VslTools::SearchProgress> reports;
    const auto found = FindPictures(root, [&](const VslTools::SearchProgress& progress) {
        reports.push_back(progress);
        return true;
    });
    ASSERT_TRUE(found.has_value());
    // Both JPEG spellings form one group in walk order, then come PNG and BMP. So b.png from the
    // root follows sub/d.JPEG from a subfolder.
    EXPECT_EQ(*found, Under(root, {"a.jpg", "sub/c.jpg", "sub/d.JPEG", "b.png", "sub/e/f.bmp"}));
    ASSERT_EQ(reports.size(), 3u) << "one report per folder";
    // The three folders are the root, sub and sub/e.
    EXPECT_EQ(reports.back().Folders, 3u);
    EXPECT_EQ(reports.back().Found, 5u) << "the text file is no picture";

    // Stopped after the first folder: nothing comes back, not even the part found.
    EXPECT_FALSE(FindPictures(root, [](const VslTools::SearchProgress&) { return false; }).has_value());
    EXPECT_EQ(FindPictures(""), std::vector<std::string>{}) << "no file-system path: nothing";
}

TEST(PictureSearch, GivesOnItsThreadWhatTheBlockingSearchGives)
{
    std::vector<std::string> files;
    for (int folder = 0; folder < 20; ++folder)
        for (const char* name : {"x.bmp", "y.jpg", "z.png", "w.jpeg"})
            files.push_back("f" + std::to_string(folder) + "/" + name);
    const std::string root = Tree("many", files);

    // Atomic because the search thread raises it while the test thread polls it.
    std::atomic<int> finished{0};
    PictureSearch search(root, [&] { ++finished; });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished == 1; }));
    // 20 subfolders and the root make 21, and 20 times 4 names make 80 pictures.
    EXPECT_EQ(search.Progress().Folders, 21u);
    EXPECT_EQ(search.Progress().Found, 80u);
    EXPECT_EQ(search.TakeResult(), FindPictures(root));
}

TEST(PictureSearch, AStoppedSearchGivesNothingAndEndsWithItsOwner)
{
    const std::string root = Tree("stopped", {"a.jpg"});
    std::atomic<int> finished{0};
    {
        PictureSearch search(root, [&] { ++finished; });
        ASSERT_TRUE(testsupport::WaitUntil([&] { return finished == 1; }));
        // The walk has ended and holds a result by now, so this shows that Stop discards a
        // finished result as well.
        search.Stop(); // after the walk ended: still nothing
        EXPECT_EQ(search.TakeResult(), std::nullopt);
    }
    {
        // Destroyed while it may still run: stops and waits, and still tells.
        PictureSearch search(root, [&] { ++finished; });
    }
    // One signal comes from each block. No wait is needed for the second, since the destructor
    // returns after the search has told of its end.
    EXPECT_EQ(finished, 2);
}

} // namespace
