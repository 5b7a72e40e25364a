/*
 * Writes and reads picture lists through the program's own list file code, so the tests need not
 * know the format.
 */
#include "tests/support/Lists.h"

#include "common/ListFile.h"

namespace testsupport {

void WriteListOf(const std::string& listPath, const std::vector<std::string>& pictures)
{
    WallpaperList list;
    // The name is what follows the last '/'. Without a slash, npos + 1 wraps to 0 and the whole
    // path is taken.
    for (const auto& picture : pictures)
        list.Append(TListItemInfo{picture.substr(picture.rfind('/') + 1), picture, {}});
    WriteListFile(listPath, list, ListFileWriteOptions{.SaveImage = false});
}

std::vector<std::string> ReadList(const std::string& listPath)
{
    WallpaperList list;
    bool thumbnailFlag = false;
    try {
        LoadListFile(listPath, list, thumbnailFlag);
    } catch (const ListFileError&) {
        return {};
    }
    std::vector<std::string> paths;
    for (const auto& entry : list.Entries())
        paths.push_back(entry.Info.FullPath);
    return paths;
}

} // namespace testsupport
