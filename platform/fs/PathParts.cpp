/*
 * Cuts a path into views of the caller's own characters, so the results live only as long as that
 * text. The extension is looked for in the name alone, which keeps a dot in a folder from
 * counting.
 */
#include "platform/fs/PathParts.h"

namespace platform {

std::string_view FolderPart(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view NamePart(std::string_view path)
{
    return path.substr(FolderPart(path).size());
}

std::string_view ExtensionPart(std::string_view path)
{
    const std::string_view name = NamePart(path);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

} // namespace platform
