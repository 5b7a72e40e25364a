/*
 * Holds the about box's fixed texts and turns lists of lines into one label text with its height.
 * The spans handed out view constant arrays, so they stay valid for the program's whole life and
 * callers need not copy them.
 */
#include "main/logic/AboutBox.h"

#include <array>

namespace AboutBox {

namespace {

constexpr std::array<std::string_view, 11> kAcknowledgements = {
    "Everyone who reported a bug or an idea",
    "The translators of Vistrello",
    "The libjpeg-turbo project",
    "The authors of libpng and zlib",
    "The Qt Project",
    "The GLib developers",
    "The XCB developers",
    "The X.Org Foundation",
    "The GoogleTest authors",
    "The Debian project",
    "And you, for using Vistrello",
};

constexpr std::array<std::string_view, 1> kContributors = {""};

} // namespace

std::span<const std::string_view> Acknowledgements()
{
    return kAcknowledgements;
}

std::span<const std::string_view> Contributors()
{
    return kContributors;
}

// The height grows by kLinePixels for each line, whatever its length: three lines give 54 pixels,
// the eleven acknowledgements 198. No lines give an empty text and height 0.
StackedLines StackLines(std::span<const std::string_view> lines)
{
    StackedLines stacked;
    for (const std::string_view line : lines) {
        if (!stacked.Text.empty())
            stacked.Text += '\n';
        stacked.Text += line;
        stacked.Height += kLinePixels;
    }
    return stacked;
}

std::string MailLink()
{
    return "mailto:" + std::string(kAuthorMail);
}

} // namespace AboutBox
