#include "tests/support/Lists.h"

#include "common/ListFile.h"

namespace testsupport {

void WriteListOf(const std::string& listPath, const std::vector<std::string>& pictures)
{
    WallpaperList list;
    for (const auto& picture : pictures)
        list.Append(TListItemInfo{picture.substr(picture.rfind('/') + 1), picture, {}});
    WriteListFile(listPath, list, ListFileWriteOptions{.SaveImage = false});
}

} // namespace testsupport
