#include "common/ListFile.h"

#include "common/Stream.h"
#include "common/VslToolsStreams.h"
#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Codecs.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

using VslTools::MemoryWriteStream;
using VslTools::ReadStream;
using VslTools::StreamReadError;
using VslTools::WriteStream;

namespace {

// ON-DISK: chunk types and the signature's fixed code units.
constexpr std::int32_t kNodeChunk = 1;
constexpr std::int32_t kBaseChunk = 2;
constexpr std::int32_t kUserChunk = 4;
constexpr std::uint16_t kSignature[6] = {0x2045, 0x0056, 0x0054, 2, 0x0020, 0x2046};
constexpr std::uint16_t kFormatVersion = 2;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::int32_t kBaseBodySize = 17;
constexpr std::int32_t kOldBaseBodySize = 12; // versions 0 and 1
// Bits the writer never stores.
constexpr std::uint16_t kTransientStateBits = 0x0216;

[[noreturn]] void Fail(std::string_view message)
{
    throw ListFileError(std::string(message));
}

// One entry's data; returns the size of the thumbnail written, which ends
// the data (0: none written).
std::uint32_t SaveNodeData(WriteStream& stream, const TListItemInfo& info, bool saveImage)
{
    try {
        VslTools::WriteStreamString(stream, info.FileName);
        VslTools::WriteStreamString(stream, info.FullPath);
        stream.WriteByte(saveImage ? 1 : 0);
        if (saveImage) {
            // The thumbnail is held as its JPEG file already: written as it
            // is. One whose list file changed since is written as none.
            const std::vector<std::uint8_t> jpeg = info.Thumbnail.Read();
            VslTools::WriteStreamString(stream, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
            return static_cast<std::uint32_t>(jpeg.size());
        }
    } catch (const std::length_error&) {
        // The entry's data ends here; the chunk sizes describe what was written.
    }
    return 0;
}

// Returns where the node's thumbnail lies in `out` and its size (0: none).
std::pair<std::size_t, std::uint32_t> WriteNode(MemoryWriteStream& out, ListEntry& entry, const ListFileWriteOptions& options)
{
    if (!entry.Initialised()) {
        entry.RowHeight = options.NewRowHeight;
        entry.RowState |= ListEntry::kInitialised;
    }
    const std::size_t nodeStart = out.Position();
    out.WriteInt32(kNodeChunk);
    out.WriteInt32(0);

    out.WriteInt32(kBaseChunk);
    out.WriteInt32(kBaseBodySize);
    out.WriteUInt32(0); // child count
    out.WriteUInt32(entry.RowHeight);
    out.WriteUInt16(static_cast<std::uint16_t>(entry.RowState & ~kTransientStateBits));
    out.WriteByte(entry.Alignment);
    out.WriteByte(entry.CheckState);
    out.WriteByte(entry.CheckType);
    out.WriteUInt32(0); // reserved

    const std::size_t userStart = out.Position();
    out.WriteInt32(kUserChunk);
    out.WriteInt32(0);
    const std::uint32_t thumbnailSize = SaveNodeData(out, entry.Info, options.SaveImage);
    const std::size_t thumbnailStart = out.Position() - thumbnailSize;
    const std::size_t userSize = out.Position() - userStart - kChunkHeaderSize;
    if (userSize == 0)
        out.Truncate(userStart);
    else
        out.PatchInt32(userStart + 4, static_cast<std::int32_t>(userSize));

    out.PatchInt32(nodeStart + 4, static_cast<std::int32_t>(out.Position() - nodeStart - kChunkHeaderSize));
    return {thumbnailStart, thumbnailSize};
}

struct ChunkHeader {
    std::int32_t Type;
    std::int32_t Size;
};

ChunkHeader ReadChunkHeader(ReadStream& in)
{
    const std::int32_t type = in.ReadInt32();
    return {type, in.ReadInt32()};
}

// Where a chunk whose header was just read ends; a size that is negative or
// runs past `limit` is framing that cannot be trusted.
std::uint64_t ChunkEnd(const ReadStream& in, const ChunkHeader& header, std::uint64_t limit)
{
    if (header.Size < 0 || static_cast<std::uint64_t>(header.Size) > limit - std::min(limit, in.Position()))
        Fail(ListFileMessages::kUnexpectedData);
    return in.Position() + static_cast<std::uint64_t>(header.Size);
}

void ReadBaseChunk(ReadStream& in, ListEntry& entry, std::uint16_t version, std::uint64_t chunkEnd, std::uint64_t nodeEnd)
{
    const std::int32_t bodySize = version == 2 ? kBaseBodySize : kOldBaseBodySize;
    if (nodeEnd - in.Position() < static_cast<std::uint64_t>(bodySize))
        Fail(ListFileMessages::kUnexpectedData);
    in.ReadUInt32(); // child count: children are skipped with the rest of the chunk
    entry.RowHeight = static_cast<std::uint16_t>(in.ReadUInt32() & 0xFFFF);
    if (version == 2) {
        entry.RowState = in.ReadUInt16();
    } else {
        const std::uint8_t state = in.ReadByte();
        entry.RowState = static_cast<std::uint16_t>(state | ((state & 0x80) ? ListEntry::kSelected : ListEntry::kVisible));
    }
    entry.Alignment = in.ReadByte();
    entry.CheckState = in.ReadByte();
    entry.CheckType = in.ReadByte();
    if (version == 2)
        in.ReadUInt32(); // reserved
    if (chunkEnd > in.Position())
        in.Seek(chunkEnd);
}

// Returns whether the entry's data was there and whole.
bool ReadNode(ReadStream& in, ListEntry& entry, std::uint16_t version, bool& thumbnailFlag,
    const std::shared_ptr<const ListFileSource>& file)
{
    bool whole = false;
    const ChunkHeader node = ReadChunkHeader(in);
    if (node.Type != kNodeChunk)
        Fail(ListFileMessages::kAnchorMissing);
    const std::uint64_t nodeEnd = ChunkEnd(in, node, in.Size());
    while (in.Position() < nodeEnd) {
        const ChunkHeader chunk = ReadChunkHeader(in);
        const std::uint64_t chunkEnd = ChunkEnd(in, chunk, nodeEnd);
        if (chunk.Type == kBaseChunk) {
            ReadBaseChunk(in, entry, version, chunkEnd, nodeEnd);
        } else if (chunk.Type == kUserChunk && chunk.Size > 0) {
            VslTools::LimitedReadStream data(in, chunkEnd);
            whole = vdtListFiles1LoadNode(data, entry.Info, thumbnailFlag, file);
            in.Seek(chunkEnd);
        } else {
            in.Seek(chunkEnd);
        }
    }
    if (in.Position() != nodeEnd)
        Fail(ListFileMessages::kUnexpectedData);
    return whole;
}

} // namespace

void vdtListFiles1SaveNode(WriteStream& stream, const TListItemInfo& info, bool saveImage)
{
    SaveNodeData(stream, info, saveImage);
}

bool vdtListFiles1LoadNode(ReadStream& stream, TListItemInfo& info, bool& thumbnailFlag,
    const std::shared_ptr<const ListFileSource>& file)
{
    try {
        info.FileName = VslTools::ReadStreamString(stream);
        info.FullPath = VslTools::ReadStreamString(stream);
        const bool flag = stream.ReadByte() != 0;
        thumbnailFlag = flag;
        if (!flag)
            return true;
        const std::int32_t size = stream.ReadInt32();
        // Checked against what is left before anything is allocated.
        if (size < 0 || static_cast<std::uint64_t>(size) > stream.Remaining())
            return false;
        const std::uint64_t offset = stream.Position();
        std::vector<std::uint8_t> thumbnail(static_cast<std::size_t>(size));
        stream.ReadExact(thumbnail.data(), thumbnail.size());
        // Only the header is parsed, so loading a large list stays as fast
        // as reading it; the view decodes the pixels when it draws the row.
        const std::string_view bytes(reinterpret_cast<const char*>(thumbnail.data()), thumbnail.size());
        if (!platform::HasJpegHeader(bytes))
            return true;
        if (file && ListThumbnail::InFile(offset))
            info.Thumbnail = ListThumbnail(file, offset, static_cast<std::uint32_t>(size));
        else
            info.Thumbnail = std::move(thumbnail);
        return true;
    } catch (const StreamReadError&) {
        // Damaged entry data: keep what was complete and go on.
        return false;
    }
}

void WriteListFile(const std::string& path, WallpaperList& list, const ListFileWriteOptions& options)
{
    platform::AtomicFileWriter file(path);
    MemoryWriteStream out;
    for (const std::uint16_t unit : kSignature)
        out.WriteUInt16(unit);
    out.WriteUInt32(static_cast<std::uint32_t>(list.Count()));
    struct Placed {
        std::size_t Index;
        std::uint64_t Offset;
        std::uint32_t Size;
    };
    std::vector<Placed> thumbnails;
    std::uint64_t written = 0;
    // One node at a time in memory: the chunk sizes are filled in there.
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const auto [start, size] = WriteNode(out, list.At(i), options);
        if (size > 0)
            thumbnails.push_back({i, written + start, size});
        file.Write(out.Bytes());
        written += out.Position();
        out.Clear();
    }
    file.Write(out.Bytes());
    const platform::FileStamp committed = file.Commit();

    // The thumbnails now lie in the new file: read from there, the old one
    // (or the heap) holds them no longer. Should another writer have
    // replaced the file already, they stay where they were.
    const auto source = ListFileSource::Adopt(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!source || !source->Is(committed))
        return;
    for (const Placed& placed : thumbnails)
        if (ListThumbnail::InFile(placed.Offset))
            list.At(placed.Index).Info.Thumbnail = ListThumbnail(source, placed.Offset, placed.Size);
}

namespace {

std::size_t LoadListFile(ReadStream& in, WallpaperList& list, bool& thumbnailFlag,
    const std::shared_ptr<const ListFileSource>& file)
{
    list.Clear();
    std::uint16_t signature[6];
    for (auto& unit : signature) {
        try {
            unit = in.ReadUInt16();
        } catch (const StreamReadError&) {
            Fail(ListFileMessages::kNotEnoughData);
        }
    }
    if (signature[0] != kSignature[0] || signature[1] != kSignature[1] || signature[2] != kSignature[2]
        || signature[5] != kSignature[5])
        Fail(ListFileMessages::kWrongFormat);
    const std::uint16_t version = signature[3];
    if (version > kFormatVersion)
        Fail(ListFileMessages::kUnknownVersion);

    try {
        // Entries run to the end of the file; older versions carry no count.
        // Whole entries after a stated count are listed all the same, so the
        // next save cannot drop what a writer failed to count; bytes there
        // that are no whole entry make the load incomplete (the file is kept).
        std::uint64_t counted = version == kFormatVersion ? in.ReadUInt32() : UINT64_MAX;
        std::size_t damaged = 0;
        while (in.Position() < in.Size()) {
            const bool pastCount = counted == 0;
            if (!pastCount)
                --counted;
            const EntryId id = list.Append(ListEntry{});
            try {
                if (!ReadNode(in, *list.Find(id), version, thumbnailFlag, file))
                    ++damaged;
            } catch (const std::runtime_error&) {
                if (!pastCount)
                    throw;
                list.Remove(id);
                ++damaged;
                break;
            }
        }
        return damaged;
    } catch (const StreamReadError& error) {
        throw ListFileError(error.what());
    }
}

} // namespace

std::size_t LoadListFile(ReadStream& in, WallpaperList& list, bool& thumbnailFlag)
{
    return LoadListFile(in, list, thumbnailFlag, nullptr);
}

std::size_t LoadListFile(const std::string& path, WallpaperList& list, bool& thumbnailFlag)
{
    list.Clear();
    std::unique_ptr<VslTools::FileReadStream> in;
    try {
        in = std::make_unique<VslTools::FileReadStream>(path);
    } catch (const std::system_error& error) {
        std::error_code ignored;
        const auto expanded = std::filesystem::absolute(path, ignored).lexically_normal().string();
        throw ListFileError("Cannot open file \"" + expanded + "\". " + std::strerror(error.code().value()), path);
    }
    // A descriptor of its own: the thumbnails read it after this stream is gone.
    const auto file = ListFileSource::Adopt(::fcntl(in->Descriptor(), F_DUPFD_CLOEXEC, 0));
    try {
        return LoadListFile(*in, list, thumbnailFlag, file);
    } catch (const ListFileError& error) {
        throw ListFileError(error.what(), path);
    }
}
