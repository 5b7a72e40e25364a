/*
 * Reads just enough of an ELF file to classify it and to fetch one section, without mapping or
 * loading the whole file. Both public functions open a File, decode its header with ReadHeader and
 * then follow the offsets found there, to the program headers or to the section headers. Every
 * read goes through File::Read, which delivers the full range or nothing, so a truncated file ends
 * in false or nullopt.
 */
#include "platform/version/ElfFile.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The most a single read may ask for, which bounds the memory a size field in the file can claim.
constexpr std::uint64_t kMaxSection = 1 << 20;
constexpr std::uint16_t kEtExec = 2;
constexpr std::uint16_t kEtDyn = 3;
constexpr std::uint32_t kPtInterp = 3;

class File {
public:
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. A failed open leaves
    // m_fd at -1, and Read then returns nullopt, so callers need no check of their own.
    explicit File(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~File()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Exactly `size` bytes at `offset`, or nullopt.
    std::optional<std::string> Read(std::uint64_t offset, std::uint64_t size) const
    {
        // An offset above INT64_MAX would turn negative as off_t.
        if (m_fd < 0 || size > kMaxSection || offset > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        std::string bytes(size, '\0');
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(m_fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
            // Zero means the file ends before the range does, which counts as a failure just like
            // an error.
            if (got <= 0)
                return std::nullopt;
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

private:
    int m_fd;
};

// Little-endian number of `size` bytes, built from the last byte down: 34 12 gives 0x1234. It
// checks no bounds, so the caller must have read at least `at + size` bytes.
std::uint64_t Get(std::string_view bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The fields of the file header both readers use.
struct Header {
    bool Wide = false; // 64 bit
    std::uint16_t Type = 0;
    std::uint64_t ProgramHeaders = 0, SectionHeaders = 0;
    std::uint16_t ProgramHeaderSize = 0, ProgramHeaderCount = 0;
    std::uint16_t SectionHeaderSize = 0, SectionHeaderCount = 0, NamesSection = 0;
};

std::optional<Header> ReadHeader(const File& file)
{
    // 64 bytes is the whole 64-bit header and covers the shorter 32-bit one.
    const auto ident = file.Read(0, 64);
    // Byte 5 is the byte order; 1 is little-endian, the only one Get can decode.
    if (!ident || ident->compare(0, 4, "\x7f" "ELF") != 0 || (*ident)[5] != 1)
        return std::nullopt;
    Header h;
    h.Wide = (*ident)[4] == 2;
    if (!h.Wide && (*ident)[4] != 1)
        return std::nullopt;
    const std::string_view b = *ident;
    h.Type = static_cast<std::uint16_t>(Get(b, 16, 2));
    // Entry point, program header offset and section header offset are each one word wide, so
    // later fields move with the class. The two offsets lie at 32 and 40 in a 64-bit file, at 28
    // and 32 in a 32-bit one.
    const int word = h.Wide ? 8 : 4;
    h.ProgramHeaders = Get(b, 24 + word, word);
    h.SectionHeaders = Get(b, 24 + 2 * word, word);
    // Past the three words, the 4-byte flags and the 2-byte header size: 54 for 64 bit, 42 for 32
    // bit.
    const std::size_t rest = 24 + 3 * word + 4 + 2;
    h.ProgramHeaderSize = static_cast<std::uint16_t>(Get(b, rest, 2));
    h.ProgramHeaderCount = static_cast<std::uint16_t>(Get(b, rest + 2, 2));
    h.SectionHeaderSize = static_cast<std::uint16_t>(Get(b, rest + 4, 2));
    h.SectionHeaderCount = static_cast<std::uint16_t>(Get(b, rest + 6, 2));
    h.NamesSection = static_cast<std::uint16_t>(Get(b, rest + 8, 2));
    return h;
}

struct Section {
    std::uint32_t Name = 0;
    std::uint32_t Type = 0;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

std::optional<Section> ReadSection(const File& file, const Header& h, std::uint16_t index)
{
    // The size of a section header in each class. The file may declare larger entries, which then
    // set the stride, but smaller ones could not hold the fields read below.
    const std::size_t minimum = h.Wide ? 64 : 40;
    if (index >= h.SectionHeaderCount || h.SectionHeaderSize < minimum)
        return std::nullopt;
    const auto bytes = file.Read(h.SectionHeaders + std::uint64_t(index) * h.SectionHeaderSize, minimum);
    if (!bytes)
        return std::nullopt;
    Section s;
    s.Name = static_cast<std::uint32_t>(Get(*bytes, 0, 4));
    s.Type = static_cast<std::uint32_t>(Get(*bytes, 4, 4));
    s.Offset = h.Wide ? Get(*bytes, 24, 8) : Get(*bytes, 16, 4);
    s.Size = h.Wide ? Get(*bytes, 32, 8) : Get(*bytes, 20, 4);
    return s;
}

} // namespace

bool IsElfProgram(const std::string& path)
{
    const File file(path);
    const auto h = ReadHeader(file);
    if (!h)
        return false;
    if (h->Type == kEtExec)
        return true;
    // The entry type is the first 4 bytes of a program header in both classes, so nothing more is
    // needed of an entry.
    if (h->Type != kEtDyn || h->ProgramHeaderSize < 4)
        return false;
    for (std::uint16_t i = 0; i < h->ProgramHeaderCount; ++i) {
        const auto entry = file.Read(h->ProgramHeaders + std::uint64_t(i) * h->ProgramHeaderSize, 4);
        if (!entry)
            return false;
        if (Get(*entry, 0, 4) == kPtInterp)
            return true;
    }
    return false;
}

std::optional<std::string> ReadElfSection(const std::string& path, std::string_view name)
{
    const File file(path);
    const auto h = ReadHeader(file);
    if (!h)
        return std::nullopt;
    const auto names = ReadSection(file, *h, h->NamesSection);
    if (!names)
        return std::nullopt;
    const auto nameTable = file.Read(names->Offset, names->Size);
    if (!nameTable)
        return std::nullopt;
    constexpr std::uint32_t kNoBits = 8;
    // Index 0 is the reserved null section.
    for (std::uint16_t i = 1; i < h->SectionHeaderCount; ++i) {
        const auto section = ReadSection(file, *h, i);
        if (!section)
            return std::nullopt;
        if (section->Name >= nameTable->size())
            continue;
        // The name runs to its zero byte; the string's own terminator stops it when the table
        // lacks one.
        const std::string_view sectionName(nameTable->c_str() + section->Name);
        // A section of type kNoBits occupies no bytes in the file, so its offset and size describe
        // nothing to read.
        if (sectionName == name && section->Type != kNoBits)
            return file.Read(section->Offset, section->Size);
    }
    return std::nullopt;
}

} // namespace platform
