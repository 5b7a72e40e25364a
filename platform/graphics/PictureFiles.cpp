/*
 * Looks up a path's extension in kPictureExtensions. The three public functions share Find and
 * differ in what they take from the entry and in their answer for an unknown name: false, BMP or
 * image/bmp.
 */
#include "platform/graphics/PictureFiles.h"

#include "platform/fs/PathParts.h"
#include "platform/text/AsciiCase.h"

namespace platform {

namespace {

// The result points into the constant table, so it stays valid; null means no match.
const PictureExtension* Find(std::string_view path)
{
    std::string_view extension = ExtensionPart(path);
    if (extension.empty())
        return nullptr;
    // Drops the dot, which the table leaves out: ".JPG" is compared as "JPG" and matches "jpg".
    extension.remove_prefix(1);
    for (const PictureExtension& known : kPictureExtensions)
        if (EqualsIgnoringAsciiCase(extension, known.Extension))
            return &known;
    return nullptr;
}

} // namespace

bool IsPictureFileName(std::string_view path)
{
    return Find(path) != nullptr;
}

PictureFormat PictureFormatOf(std::string_view path)
{
    const PictureExtension* known = Find(path);
    return known != nullptr ? known->Format : PictureFormat::Bmp;
}

std::string_view MimeTypeOf(std::string_view path)
{
    const PictureExtension* known = Find(path);
    return known != nullptr ? known->Mime : "image/bmp";
}

} // namespace platform
