#pragma once
// The user guide shipped with the program: Markdown, read by Help > Contents
// and by Visit Website when the build names no website.

#include <string>
#include <string_view>

// ON-DISK: the guide's place inside the System folders.
inline constexpr std::string_view kUserGuideFileName = "Help/UserGuide.md";

// The guide to show: the user's own copy in `systemFolder`, else the
// installed one (platform::FindSystemFile).
std::string UserGuideFile(const std::string& systemFolder);

