#pragma once
// What the about box shows: fixed texts of the program and the rules that
// build its labels.

#include <span>
#include <string>
#include <string_view>

namespace AboutBox {

inline constexpr std::string_view kWindowName = "AboutForm";
inline constexpr std::string_view kAuthorName = "The Vistrello Team";
inline constexpr std::string_view kAuthorMail = "team@vistrello.org";
inline constexpr std::string_view kYearLine = "(c) 2026";
// Height of one line of the acknowledgement and contributors labels.
inline constexpr int kLinePixels = 18;

std::span<const std::string_view> Acknowledgements();
std::span<const std::string_view> Contributors();

// Lines joined by line breaks, and the label height they take.
struct StackedLines {
    std::string Text;
    int Height = 0;
};
StackedLines StackLines(std::span<const std::string_view> lines);

// The target of the author's mail link.
std::string MailLink();

} // namespace AboutBox
