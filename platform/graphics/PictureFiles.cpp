#include "platform/graphics/PictureFiles.h"

#include "platform/fs/PathParts.h"
#include "platform/text/AsciiCase.h"

#include <optional>

namespace platform {

namespace {

std::optional<PictureFormat> FormatOfExtension(std::string_view path)
{
    std::string_view extension = ExtensionPart(path);
    if (extension.empty())
        return std::nullopt;
    extension.remove_prefix(1);
    for (const PictureExtension& known : kPictureExtensions)
        if (EqualsIgnoringAsciiCase(extension, known.Extension))
            return known.Format;
    return std::nullopt;
}

} // namespace

bool IsPictureFileName(std::string_view path)
{
    return FormatOfExtension(path).has_value();
}

PictureFormat PictureFormatOf(std::string_view path)
{
    return FormatOfExtension(path).value_or(PictureFormat::Bmp);
}

} // namespace platform
