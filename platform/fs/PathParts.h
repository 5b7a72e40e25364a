#pragma once
// The parts of a path, as text: nothing here touches the file system.

#include <string_view>

namespace platform {

// Everything up to and including the last '/': "/a/b.jpg" -> "/a/", "b.jpg" -> "".
std::string_view FolderPart(std::string_view path);
// Everything after the last '/': "/a/b.jpg" -> "b.jpg", "/a/" -> "".
std::string_view NamePart(std::string_view path);
// The name part from its last '.' on, the dot included: "/a/b.tar.gz" ->
// ".gz", "/a.b/c" -> "", "/a/.jpg" -> ".jpg".
std::string_view ExtensionPart(std::string_view path);

} // namespace platform
