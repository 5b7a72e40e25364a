#include "common/TextCase.h"
#include "common/VslToolsFiles.h"
#include "platform/fs/PathParts.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <tuple>
#include <sys/stat.h>
#include <utility>

namespace VslTools {

namespace {

// The mask after the conversions a directory search applies to it: "?"
// may match nothing before a dot or at the end, "*" before a dot stops at the
// name's last dot, and a dot before a wildcard or at the end may match the
// end of the name.
class WildcardMask {
public:
    explicit WildcardMask(std::string_view mask)
    {
        const std::u32string units = FoldedCodePoints(mask);
        for (std::size_t i = 0; i < units.size(); ++i) {
            const char32_t c = units[i];
            const char32_t next = i + 1 < units.size() ? units[i + 1] : 0;
            if (c == U'?')
                m_tokens.push_back({Kind::DosQuestion, 0});
            else if (c == U'*')
                m_tokens.push_back({next == U'.' ? Kind::DosStar : Kind::Star, 0});
            else if (c == U'.' && (next == U'?' || next == U'*' || next == 0))
                m_tokens.push_back({Kind::DosDot, 0});
            else
                m_tokens.push_back({Kind::Literal, c});
        }
        // "*.ext", the masks of every picture search: a plain suffix test.
        const bool extensionMask = m_tokens.size() >= 2 && m_tokens[0].kind == Kind::DosStar
            && std::all_of(m_tokens.begin() + 1, m_tokens.end(), [](const Token& t) { return t.kind == Kind::Literal; })
            && units.find(U'.', 2) == std::u32string::npos;
        if (extensionMask)
            m_suffix = FoldedKey(mask.substr(1));
    }

    // `key` is FoldedKey(name).
    bool Matches(std::string_view name, std::string_view key) const
    {
        // UTF-8 never matches a suffix in the middle of a character, so the
        // bytes tell what the code points would.
        if (!m_suffix.empty())
            return key.ends_with(m_suffix);
        const std::u32string folded = FoldedCodePoints(name);
        return Matches(folded);
    }

private:
    bool Matches(const std::u32string& name) const
    {
        m_name = &name;
        m_lastDot = name.rfind(U'.');
        m_memo.assign((m_tokens.size() + 1) * (name.size() + 1), kUnknown);
        return Match(0, 0);
    }

    enum class Kind { Literal, Star, DosStar, DosQuestion, DosDot };
    struct Token {
        Kind kind;
        char32_t c;
    };
    static constexpr signed char kUnknown = -1;

    bool Match(std::size_t t, std::size_t n) const
    {
        signed char& memo = m_memo[t * (m_name->size() + 1) + n];
        if (memo == kUnknown)
            memo = Compute(t, n) ? 1 : 0;
        return memo == 1;
    }

    bool Compute(std::size_t t, std::size_t n) const
    {
        const std::u32string& name = *m_name;
        if (t == m_tokens.size())
            return n == name.size();
        const Token& token = m_tokens[t];
        const bool atEnd = n == name.size();
        switch (token.kind) {
        case Kind::Literal:
            return !atEnd && name[n] == token.c && Match(t + 1, n + 1);
        case Kind::Star:
            for (std::size_t k = n; k <= name.size(); ++k)
                if (Match(t + 1, k))
                    return true;
            return false;
        case Kind::DosStar:
            // Any run that does not swallow the name's last dot.
            for (std::size_t k = n;; ++k) {
                if (Match(t + 1, k))
                    return true;
                if (k == name.size() || k == m_lastDot)
                    return false;
            }
        case Kind::DosQuestion:
            if (atEnd || name[n] == U'.')
                return Match(t + 1, n);
            return Match(t + 1, n + 1);
        case Kind::DosDot:
            if (atEnd)
                return Match(t + 1, n);
            return name[n] == U'.' && Match(t + 1, n + 1);
        }
        return false;
    }

    std::vector<Token> m_tokens;
    std::string m_suffix; // FoldedKey(".ext") for an extension mask, else empty
    mutable const std::u32string* m_name = nullptr;
    mutable std::size_t m_lastDot = 0;
    mutable std::vector<signed char> m_memo;
};

struct FolderEntry {
    std::string key; // FoldedKey(name)
    std::string name;
    bool operator<(const FolderEntry& other) const
    {
        return std::tie(key, name) < std::tie(other.key, other.name);
    }
};

class DirHandle {
public:
    explicit DirHandle(DIR* dir) : m_dir(dir) {}
    ~DirHandle()
    {
        if (m_dir != nullptr)
            ::closedir(m_dir);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

// A folder's regular files (links followed) and the folders to enter, each
// in name order with letter case ignored. False when it cannot be read.
bool ListFolder(const std::string& folder, std::set<std::pair<dev_t, ino_t>>& visited,
    std::vector<FolderEntry>& files, std::vector<FolderEntry>& folders)
{
    DirHandle dir(::opendir(folder.c_str()));
    if (dir.get() == nullptr)
        return false;
    const int fd = ::dirfd(dir.get());
    struct stat self {};
    // A folder met again through a link has been listed already; entering it
    // again would repeat it, or run away round a loop.
    if (::fstat(fd, &self) != 0 || !visited.emplace(self.st_dev, self.st_ino).second)
        return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            if (::fstatat(fd, entry->d_name, &st, 0) != 0)
                continue; // a dangling link
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == DT_REG)
            files.push_back({FoldedKey(name), std::string(name)});
        else if (type == DT_DIR && name.front() != '.')
            folders.push_back({{}, std::string(name)});
    }
    std::sort(files.begin(), files.end());
    for (auto& f : folders)
        f.key = FoldedKey(f.name);
    std::sort(folders.begin(), folders.end());
    return true;
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    return WildcardMask(mask).Matches(name, FoldedKey(name));
}

std::vector<std::vector<std::string>> FindFiles(const std::string& folder, const std::vector<std::string>& masks,
    bool recurse, const SearchMonitor& monitor)
{
    std::vector<std::vector<std::string>> results(masks.size());
    if (folder.empty())
        return results;
    std::vector<WildcardMask> compiled;
    for (const auto& mask : masks)
        compiled.emplace_back(mask);

    std::set<std::pair<dev_t, ino_t>> visited;
    // Depth first, a folder's own files before its subfolders: the order a
    // recursive search per mask gives, from one walk of the tree.
    std::vector<std::string> pending{folder.back() == '/' ? folder : folder + '/'};
    std::vector<FolderEntry> files, folders;
    SearchProgress progress;
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        files.clear();
        folders.clear();
        if (ListFolder(current, visited, files, folders)) {
            for (const auto& file : files) {
                bool found = false;
                for (std::size_t m = 0; m < compiled.size(); ++m) {
                    if (compiled[m].Matches(file.name, file.key)) {
                        results[m].push_back(current + file.name);
                        found = true;
                    }
                }
                progress.Found += found ? 1 : 0;
            }
            if (recurse)
                for (auto it = folders.rbegin(); it != folders.rend(); ++it)
                    pending.push_back(current + it->name + '/');
        }
        ++progress.Folders;
        if (monitor && !monitor(progress))
            break;
    }
    return results;
}

std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask, bool recurse)
{
    return std::move(FindFiles(folder, std::vector<std::string>{std::string(mask)}, recurse).front());
}

namespace {

// "/a/b/" -> "/.../b/", "/.../b/" -> "/.../", ".../" -> "".
void CutFirstFolder(std::string& folders)
{
    const bool rooted = !folders.empty() && folders.front() == '/';
    std::string rest = rooted ? folders.substr(1) : folders;
    if (rest.starts_with(".../"))
        rest.erase(0, 4);
    const auto slash = rest.find('/');
    rest = slash == std::string::npos ? std::string() : ".../" + rest.substr(slash + 1);
    std::string cut = rooted ? "/" + rest : rest;
    // Nothing left to cut (a bare "/"): drop the folders so the loop ends.
    folders = cut == folders ? std::string() : std::move(cut);
}

} // namespace

std::string ShortenPath(const std::string& path, int width, const TextWidthFunction& textWidth)
{
    std::string folders(platform::FolderPart(path));
    const std::string name(platform::NamePart(path));
    std::string drive;
    if (folders.size() >= 2 && folders[1] == ':') {
        drive = folders.substr(0, 2);
        folders.erase(0, 2);
    }
    std::string result = path;
    while ((!folders.empty() || !drive.empty()) && textWidth(result) > width) {
        if (folders == "/.../") {
            drive.clear();
            folders = ".../";
        } else if (folders.empty()) {
            drive.clear();
        } else {
            CutFirstFolder(folders);
        }
        result = drive + folders + name;
    }
    return result;
}

} // namespace VslTools
