#pragma once
// Files and paths: FindFiles, ShortenPath.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VslTools {

// Whether a file name matches a wildcard mask, letter case ignored: "*" any
// run, "?" one character (none before a dot or at the end), "*.*"
// everything, a trailing "." names without an extension.
bool MatchesMask(std::string_view name, std::string_view mask);

// The regular files (or links to them) below `folder` whose names match
// `mask`: the folder's own files first, in name order with letter case
// ignored, then each subfolder's results depth first. Folders whose names
// begin with "." are not entered; a folder reached a second time (through a
// link) is not listed again; a folder that cannot be read contributes
// nothing. An empty folder gives an empty list. Nothing is ever opened, so a
// FIFO never blocks.
std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask, bool recurse);
// How far a search has come: folders listed, files matched (by any mask).
struct SearchProgress {
    std::size_t Folders = 0;
    std::size_t Found = 0;
};
// Told after each folder; false ends the search there, with what was found so far.
using SearchMonitor = std::function<bool(const SearchProgress&)>;

// The same search for several masks over one walk of the tree: result i is
// exactly FindFiles(folder, masks[i], recurse). Safe on any thread.
std::vector<std::vector<std::string>> FindFiles(const std::string& folder, const std::vector<std::string>& masks,
    bool recurse, const SearchMonitor& monitor = {});

// Width of a text in pixels, in the font the caller draws with.
using TextWidthFunction = std::function<int(std::string_view)>;
// Replaces leading folders of `path` with "..." until it fits `width`; the
// file name is never shortened, so at worst the bare file name comes back.
std::string ShortenPath(const std::string& path, int width, const TextWidthFunction& textWidth);

} // namespace VslTools
