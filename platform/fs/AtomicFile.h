#pragma once
// Whole-file reads and crash-safe replacement. A replaced file is written to a
// temporary file in the same folder and renamed over the old one only when
// complete, so a reader or a crash never sees half a file.

#include "platform/fs/FileStamp.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A file that could not be written. `Error()` is the errno value of the
// call that failed, taken where it failed (the unwinding that follows may
// change errno); 0 when unknown.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const std::string& what, int error = 0) : std::runtime_error(what), m_error(error) {}
    int Error() const { return m_error; }

private:
    int m_error;
};

// Whether a replacement waits for its bytes to reach the disk before it
// renames them into place. Readers never see half a file either way; only a
// system crash soon after an Unsynced replacement may lose it (the file is
// then the old one, or on some file systems empty). Unsynced suits files
// rewritten every few seconds or rebuilt on every change.
enum class Durability { Synced, Unsynced };

// Writes every byte to the open file, going on after interruptions; false
// when the file takes no more (errno tells why).
bool WriteAllBytes(int fd, std::string_view bytes);

// Reads a regular file whole. A missing file, a folder, a FIFO or a device
// gives false (nothing blocks); `out` is then empty.
bool ReadWholeFile(const std::string& path, std::string& out);

// Replaces (or creates) the file with `bytes`. An existing file keeps its
// permissions; a link is followed and its target replaced when this user
// (or root) made it, and refused (ELOOP) when another user did. A file this user
// may not write is never replaced, and neither is one with no write bit for
// anyone, whatever privileges would allow (root's too). Throws
// FileWriteError and leaves the old file untouched on any failure.
void WriteFileAtomically(const std::string& path, std::string_view bytes, Durability durability = Durability::Synced);

// The file a replacement put in place, as it was when renamed there.
// The same replacement, streamed: bytes go (buffered) to a temporary file
// beside the target, and Commit() renames it over the target once complete.
// A protected target (see WriteFileAtomically) fails at construction.
// Destroyed without a successful Commit(), the temporary file is removed and
// the target stays untouched. Every failure throws FileWriteError.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path, Durability durability = Durability::Synced);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Tells what file it put in place, so a reader can tell it from one
    // another writer put there after it.
    FileStamp Commit();

private:
    void Flush();

    std::string m_target;
    std::string m_temp;
    Durability m_durability;
    int m_fd = -1;
    std::string m_buffer;
};

// Removes what replacements killed before their rename left in `folder`:
// only files of the temporary name pattern used here, only when the process
// named in the name has ended and the file has not changed for a minute (a
// writer in another process space keeps it changing). Anything else stays.
void RemoveStaleTemporaries(const std::string& folder);

// Read-change-replace under an exclusive lock held against every other writer
// that goes through here (in this or another process). `change` gets the
// current bytes (empty for a missing file) and returns the new ones.
void ReplaceFileLocked(const std::string& path, const std::function<std::string(const std::string&)>& change,
    Durability durability = Durability::Synced);

} // namespace platform
