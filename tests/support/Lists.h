#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A list file of the given pictures (full paths), as the main program saves
// it without thumbnails.
void WriteListOf(const std::string& listPath, const std::vector<std::string>& pictures);

// The full paths a list file names, in order; empty when it cannot be read.
std::vector<std::string> ReadList(const std::string& listPath);

} // namespace testsupport
