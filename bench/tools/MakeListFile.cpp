// Writes a list file of N entries naming pictures that need not exist, for
// the whole-process benchmarks. Usage: make_list_file OUT.vrl N
#include "common/ListFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.vrl COUNT\n", argv[0]);
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    WallpaperList list;
    std::vector<TListItemInfo> infos;
    for (long i = 0; i < count; ++i) {
        const std::string name = "IMG_" + std::to_string(10000 + i) + ".jpg";
        infos.push_back({name, "/home/someone/Pictures/Holidays/" + std::to_string(i / 100) + "/" + name, {}});
    }
    list.AppendAll(std::move(infos));
    WriteListFile(argv[1], list, ListFileWriteOptions{false, 17});
    return 0;
}
