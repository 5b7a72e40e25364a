#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A new temporary root for the running test, with HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR (0700) pointed inside it.
void ResetTestFolders();
void RemoveTestFolders();
// The running test's temporary root, without a trailing '/'.
const std::string& TestRoot();

// A fresh folder under the test root, created, with a trailing '/'.
std::string MakeFolder(std::string_view name);

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// A readable case name made into a valid test name: every character that
// is not a letter or a digit becomes '_'.
std::string TestCaseName(std::string_view readable);

// build/bin and tests/data.
std::string BinDir();

// A copy of the built main program in a fresh folder, with an empty System
// folder beside it, so it runs portable and keeps its files to the test.
struct ProgramCopy {
    std::string Program;
    std::string System; // ends with '/'
};
ProgramCopy CopyMainProgram();
// The built main program's files (the program and its window module) into
// `folder` (ending with '/'); the copied program's path.
std::string CopyMainProgramFiles(const std::string& folder);
std::string TestDataDir();

} // namespace testsupport
