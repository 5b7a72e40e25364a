/*
 * Gives a test its own folder tree and the helpers that fill it. The path of the current root sits
 * in one process-wide string, empty when there is no root; ResetTestFolders replaces it,
 * RemoveTestFolders clears it, and TestRoot makes one on demand, so MakeFolder and the program
 * copies work without setup. The environment variables are set for the whole process, so programs
 * started later with its environment see the same folders.
 */
#include "tests/support/TestEnvironment.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace testsupport {

namespace {
std::string g_root;
}

void ResetTestFolders()
{
    RemoveTestFolders();
    // mkdtemp rewrites the X's in place, so the string must be writable:
    // /tmp/vistrello-test-XXXXXX becomes something like /tmp/vistrello-test-a1B2c3.
    std::string pattern = (std::filesystem::temp_directory_path() / "vistrello-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    g_root = pattern;
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "/home"}, {"XDG_CONFIG_HOME", "/home/.config"}, {"XDG_DATA_HOME", "/home/.local/share"},
        {"XDG_CACHE_HOME", "/home/.cache"}, {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& f : folders) {
        const std::string path = g_root + f.folder;
        std::filesystem::create_directories(path);
        ::setenv(f.variable, path.c_str(), 1);
    }
    ::chmod((g_root + "/runtime").c_str(), 0700);
}

void RemoveTestFolders()
{
    // Without a root there is nothing to remove; this is the case on the first reset.
    if (g_root.empty())
        return;
    std::error_code ignored;
    // A test may leave a folder read-only on purpose; open it up before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(g_root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Opened when the iterator reaches the folder, before the next increment tries to enter
        // it. Links are left out because permissions follows them and would change a folder
        // outside the root.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::permissions(g_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(g_root, ignored);
    g_root.clear();
}

const std::string& TestRoot()
{
    if (g_root.empty())
        ResetTestFolders();
    return g_root;
}

std::string MakeFolder(std::string_view name)
{
    const std::string path = TestRoot() + "/" + std::string(name);
    // A folder that exists already is no error and keeps its contents.
    std::filesystem::create_directories(path);
    return path + "/";
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

std::string TestCaseName(std::string_view readable)
{
    std::string name(readable);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::string BinDir() { return VISTRELLO_BIN_DIR; }
std::string TestDataDir() { return VISTRELLO_TEST_DATA; }

ProgramCopy CopyMainProgram()
{
    const std::string folder = MakeFolder("app");
    ProgramCopy copy{CopyMainProgramFiles(folder), folder + "System/"};
    std::filesystem::create_directory(copy.System);
    return copy;
}

std::string CopyMainProgramFiles(const std::string& folder)
{
    for (const char* file : {"vistrello", "vistrello-window.so"})
        std::filesystem::copy_file(BinDir() + "/" + file, folder + file);
    return folder + "vistrello";
}

} // namespace testsupport
