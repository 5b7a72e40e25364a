#pragma once
// The list file (*.vrl), read by both programs and written by the main one.
//
// ON-DISK FORMAT, fixed byte for byte (lists move between installations and
// versions of the program unchanged); little-endian:
//   signature   six 16-bit units 0x2045 'V' 'T' version ' ' 0x2046 (version 2)
//   entry count 32-bit unsigned (version 2 only); readers take the entries
//               up to the end of the file whatever it says
//   per entry a node chunk (type 1) holding a base chunk (type 2: child
//   count, row height, row state, alignment, check state, check type,
//   reserved) and a user chunk (type 4: the entry data below).
// Every chunk header is {32-bit type, 32-bit size of what follows}.
// Entry data: FileName and FullPath as stream strings, the thumbnail flag
// byte and, when the flag is set, a 32-bit size and that many JPEG bytes.
//
// Child nodes (never written by this system) are skipped on reading: their
// bytes are passed over, so a crafted file can neither nest without bound
// nor smuggle in entries the rest of the system does not expect.

#include "common/WallpaperList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace VslTools {
class ReadStream;
class WriteStream;
}

// A list file that could not be read; the message is the English text the
// main program translates and shows.
class ListFileError : public std::runtime_error {
public:
    explicit ListFileError(const std::string& message, std::string file = {})
        : std::runtime_error(message), m_file(std::move(file))
    {
    }
    // The file read, when it was read by its path.
    const std::string& File() const { return m_file; }

private:
    std::string m_file;
};

namespace ListFileMessages {
inline constexpr std::string_view kNotEnoughData = "Unable to load tree structure, not enough data available.";
inline constexpr std::string_view kWrongFormat = "Unable to load tree structure, the format is wrong.";
inline constexpr std::string_view kUnknownVersion = "Unable to load tree structure, the version is unknown.";
inline constexpr std::string_view kAnchorMissing = "Stream data corrupt. A node's anchor chunk is missing.";
inline constexpr std::string_view kUnexpectedData = "Stream data corrupt. Unexpected data after node's end position.";
} // namespace ListFileMessages

struct ListFileWriteOptions {
    // ON-DISK: the thumbnail flag of every entry (the SaveImage setting).
    bool SaveImage = true;
    // A row the list view never prepared gets this height when written
    // (85 while thumbnails are shown, else 17) and is marked initialised.
    std::uint16_t NewRowHeight = ListEntry::kDefaultRowHeight;
};

// One entry's data (the user chunk's contents). Writing cannot fail halfway
// in memory; a string too long for its length field ends the data there.
void vdtListFiles1SaveNode(VslTools::WriteStream& stream, const TListItemInfo& info, bool saveImage);
// Reads what `stream` holds of one entry. Damaged data is swallowed: the
// fields completed so far stay, the rest stay empty. `thumbnailFlag` takes
// the flag byte whenever it was read. Returns whether the data was whole.
// With `file` (the stream reads that file) the thumbnail is kept as where it
// lies there, else as its bytes.
bool vdtListFiles1LoadNode(VslTools::ReadStream& stream, TListItemInfo& info, bool& thumbnailFlag,
    const std::shared_ptr<const ListFileSource>& file = nullptr);

// Writes the whole list to `path` through a temporary file renamed over it,
// so a failure leaves the old file as it was (platform::FileWriteError).
// Rows not yet initialised are initialised in `list` as they are written,
// and the thumbnails written are from then on read from the new file.
void WriteListFile(const std::string& path, WallpaperList& list, const ListFileWriteOptions& options);

// Clears `list`, then fills it from the file. Throws ListFileError with the
// English message and the file; the entries read before the failure stay (see the
// messages above). `thumbnailFlag` ends up as the flag of the last entry
// read and is left alone when no entry carried one. Returns how many entries
// were damaged (their data cut short or missing): they are listed with what
// was whole, but the file was not read in full.
std::size_t LoadListFile(const std::string& path, WallpaperList& list, bool& thumbnailFlag);
std::size_t LoadListFile(VslTools::ReadStream& stream, WallpaperList& list, bool& thumbnailFlag);
