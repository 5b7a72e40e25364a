#pragma once
// What the cycle keeps across restarts beside the settings: the shuffle
// round's pictures shown so far and the recent wallpapers. One small file in
// the System folder, replaced whole on each change; a missing or damaged one
// reads as empty (a fresh round, no history).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CycleState {
    // Newest first.
    std::vector<std::string> Recent;
    // ShuffleRound::PathHash of each picture shown in the round.
    std::vector<std::uint64_t> ShownInRound;
    friend bool operator==(const CycleState&, const CycleState&) = default;
};

// ON-DISK, relative to the System folder. Older programs do not know it.
inline constexpr std::string_view kCycleStateFileName = "Cycling.state";

// The file's bytes: a magic line "VistrelloCycleState 1\n", then
// little-endian counts and items (u32 count of recent paths, each as u32
// length and bytes; u32 count of hashes, each u64), then a CRC-32 of all
// that came before.
std::string EncodeCycleState(const CycleState& state);
// Empty when the bytes are not a whole, intact state; never trusts a count.
CycleState DecodeCycleState(std::string_view bytes);

CycleState ReadCycleState(const std::string& path);
// Throws platform::FileWriteError; the old file stays then.
void WriteCycleState(const std::string& path, const CycleState& state);
