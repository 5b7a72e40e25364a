#pragma once
// The pictures put on the desktop lately, newest first: each picture once
// (shown again, it moves to the front), at most kCapacity of them.

#include <cstddef>
#include <string>
#include <vector>

class RecentPictures {
public:
    static constexpr std::size_t kCapacity = 20;

    void Shown(const std::string& path);
    const std::vector<std::string>& Paths() const { return m_paths; }
    // What a former run left, newest first; beyond the capacity is dropped.
    void Restore(std::vector<std::string> paths);

private:
    std::vector<std::string> m_paths;
};
