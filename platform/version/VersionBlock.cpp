/*
 * Writes and reads the nested binary layout of a version block. Writing works from the inside out:
 * Block wraps finished children, so each length is known when its header is filled in. Reading is
 * the reverse: ParseNode descends recursively, confines each child to its parent's bytes and
 * copies the result into a tree of nodes. Fixed, Translations and Text then query that tree and no
 * longer need the input bytes. Text is UTF-8 on the outside and UTF-16LE inside the block.
 */
#include "platform/version/VersionBlock.h"

#include <cstring>

namespace platform {

namespace {

// Nesting of the layout: root, file info, table, string.
constexpr int kMaxDepth = 4;

// Low byte first on any host; bits above the low 16 are dropped.
void PutU16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Callers must make sure that `at + 1` lies inside `bytes`.
std::uint16_t GetU16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t GetU32(std::string_view bytes, std::size_t at)
{
    return GetU16(bytes, at) | static_cast<std::uint32_t>(GetU16(bytes, at + 2)) << 16;
}

// Pads relative to the start of `out`. This still fits after nesting because a parent places each
// child on a multiple of 4.
void Align(std::string& out)
{
    while (out.size() % 4 != 0)
        out += '\0';
}

// UTF-8 to UTF-16LE code units, zero-terminated; malformed bytes become U+FFFD.
std::string Utf16(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start a sequence.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        std::uint32_t code = 0xFFFD;
        if (length > 0 && i + length <= text.size()) {
            // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
            // for four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
            code = length == 1 ? lead : lead & (0x7F >> length);
            for (int k = 1; k < length; ++k)
                code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
        } else {
            // Moves on by one byte only, so a sequence cut off by the end of the text yields one
            // U+FFFD for each byte left.
            ++i;
        }
        if (code >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            code -= 0x10000;
            PutU16(out, 0xD800 | (code >> 10));
            PutU16(out, 0xDC00 | (code & 0x3FF));
        } else {
            PutU16(out, code);
        }
    }
    PutU16(out, 0);
    return out;
}

void PutUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16LE up to its terminating zero (or the end) as UTF-8.
std::string Utf8(std::string_view units)
{
    std::string out;
    // An odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        std::uint32_t code = GetU16(units, i);
        if (code == 0)
            break;
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < units.size()) {
            const std::uint32_t low = GetU16(units, i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // The reverse of the split in Utf16: D83D DE00 gives 0x1F600. The extra step of 2
                // then skips the low half.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A surrogate still here has no partner and cannot be written as UTF-8.
        PutUtf8(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    return out;
}

// One block: header, key, value and children, its length filled in.
std::string Block(std::string_view key, std::string_view value, std::uint16_t valueLength, bool isText,
    const std::vector<std::string>& children)
{
    // Room for the header is reserved first so that Align counts from the start of the block. The
    // key "Translation" takes 24 bytes with its zero, ends at 30 and is padded to 32, where the
    // value starts.
    std::string out(6, '\0');
    out += Utf16(key);
    Align(out);
    out += value;
    for (const std::string& child : children) {
        Align(out);
        out += child;
    }
    std::string header;
    // The length covers the padding between children, but not the padding a parent adds after this
    // block.
    PutU16(header, static_cast<std::uint32_t>(out.size()));
    PutU16(header, valueLength);
    PutU16(header, isText ? 1 : 0);
    out.replace(0, 6, header);
    return out;
}

// Parses the block at the start of `bytes` and, recursively, its children. One malformed child
// rejects the whole tree. The depth limit bounds the recursion on nested input.
std::optional<VersionBlock::Node> ParseNode(std::string_view bytes, int depth)
{
    if (bytes.size() < 6 || depth > kMaxDepth)
        return std::nullopt;
    const std::size_t length = GetU16(bytes, 0);
    const std::size_t valueLength = GetU16(bytes, 2);
    const std::uint16_t type = GetU16(bytes, 4);
    // A length of at least 6 also guarantees that the loop over the children moves forward.
    if (length < 6 || length > bytes.size() || type > 1)
        return std::nullopt;
    // From here on nothing can reach beyond this block's own length, children included.
    bytes = bytes.substr(0, length);
    VersionBlock::Node node;
    node.IsText = type == 1;
    std::size_t at = 6;
    while (at + 1 < bytes.size() && GetU16(bytes, at) != 0)
        at += 2;
    // The key ran to the end without a terminating zero.
    if (at + 1 >= bytes.size())
        return std::nullopt;
    node.Key = Utf8(bytes.substr(6, at - 6));
    // Skips the zero unit and rounds up to a multiple of 4: a key ending at 28 puts the value at
    // 32.
    at = (at + 2 + 3) & ~std::size_t(3);
    // A text value's length counts UTF-16 units, any other its bytes.
    const std::size_t valueBytes = node.IsText ? valueLength * 2 : valueLength;
    // The position is tested first, since the subtraction would wrap if `at` were past the end. A
    // block that stops after its key must therefore include the padding, as Block writes it.
    if (at > bytes.size() || valueBytes > bytes.size() - at)
        return std::nullopt;
    node.Value = std::string(bytes.substr(at, valueBytes));
    at = (at + valueBytes + 3) & ~std::size_t(3);
    // Fewer than 6 bytes cannot hold a header, so a shorter rest is ignored.
    while (at + 6 <= bytes.size()) {
        auto child = ParseNode(bytes.substr(at), depth + 1);
        if (!child)
            return std::nullopt;
        const std::size_t childLength = GetU16(bytes, at);
        node.Children.push_back(std::move(*child));
        at = (at + childLength + 3) & ~std::size_t(3);
    }
    return node;
}

// Ignores ASCII letter case, so "LegalCopyRight" finds "LegalCopyright".
bool KeysMatch(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::string BuildVersionBlock(const VersionBlockContent& content)
{
    std::vector<std::string> children;
    if (!content.Tables.empty()) {
        std::vector<std::string> tables;
        for (const StringTable& table : content.Tables) {
            std::vector<std::string> strings;
            for (const auto& [name, value] : table.Strings) {
                const std::string units = Utf16(value);
                // Counted in UTF-16 units with the terminating zero: "1.0" has length 4.
                strings.push_back(Block(name, units, static_cast<std::uint16_t>(units.size() / 2), true, {}));
            }
            tables.push_back(Block(table.Key, {}, 0, true, strings));
        }
        children.push_back(Block("StringFileInfo", {}, 0, true, tables));
    }
    if (!content.Translations.empty()) {
        std::string value;
        for (const std::uint32_t translation : content.Translations)
            PutU32(value, translation);
        // A binary value, so its length is in bytes: two translations give 8.
        children.push_back(Block("VarFileInfo", {}, 0, true,
            {Block("Translation", value, static_cast<std::uint16_t>(value.size()), false, {})}));
    }
    // Stays empty without fixed information; the root then has value length 0, and Fixed returns
    // nullopt when the block is read back.
    std::string fixed;
    if (content.Fixed) {
        const FixedFileInfo& f = *content.Fixed;
        for (const std::uint32_t field : {f.Signature, f.StrucVersion, f.FileVersionMS, f.FileVersionLS, f.ProductVersionMS,
                 f.ProductVersionLS, f.FileFlagsMask, f.FileFlags, f.FileOS, f.FileType, f.FileSubtype, f.FileDateMS,
                 f.FileDateLS})
            PutU32(fixed, field);
    }
    return Block("VS_VERSION_INFO", fixed, static_cast<std::uint16_t>(fixed.size()), false, children);
}

std::optional<VersionBlock> VersionBlock::Parse(std::string_view bytes)
{
    auto root = ParseNode(bytes, 0);
    // Unlike the keys in Find, the root's key must match exactly. Bytes after the root's length
    // are ignored.
    if (!root || root->Key != "VS_VERSION_INFO")
        return std::nullopt;
    VersionBlock block;
    block.m_root = std::move(*root);
    return block;
}

// Walks down from the root one key at a time. Backslashes only separate, so "\" and an empty path
// both give the root. Among children with equal keys the first wins. The pointer refers into
// m_root and lives no longer than this block.
const VersionBlock::Node* VersionBlock::Find(std::string_view path) const
{
    const Node* node = &m_root;
    while (!path.empty()) {
        if (path.front() == '\\') {
            path.remove_prefix(1);
            continue;
        }
        // The last key has no backslash after it; find then returns npos, and the minimum takes
        // the rest of the path.
        const std::size_t end = std::min(path.find('\\'), path.size());
        const std::string_view key = path.substr(0, end);
        path.remove_prefix(end);
        const Node* next = nullptr;
        for (const Node& child : node->Children) {
            if (KeysMatch(child.Key, key)) {
                next = &child;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        node = next;
    }
    return node;
}

std::optional<FixedFileInfo> VersionBlock::Fixed() const
{
    const std::string& value = m_root.Value;
    if (value.size() < 52 || GetU32(value, 0) != 0xFEEF04BD)
        return std::nullopt;
    // The copy below relies on 13 fields of 4 bytes without padding, declared in the order they
    // have in the block.
    static_assert(sizeof(FixedFileInfo) == 52);
    std::uint32_t fields[13];
    for (std::size_t i = 0; i < 13; ++i)
        fields[i] = GetU32(value, i * 4);
    FixedFileInfo f;
    std::memcpy(&f, fields, sizeof f);
    return f;
}

std::optional<std::vector<std::uint32_t>> VersionBlock::Translations() const
{
    const Node* node = Find("\\VarFileInfo\\Translation");
    // At least one full entry is required, so a returned list is never empty;
    // FirstTranslationPrefix depends on that. Left-over bytes after the last full entry are
    // ignored.
    if (node == nullptr || node->Value.size() < 4)
        return std::nullopt;
    std::vector<std::uint32_t> translations;
    for (std::size_t at = 0; at + 4 <= node->Value.size(); at += 4)
        translations.push_back(GetU32(node->Value, at));
    return translations;
}

std::optional<std::string> VersionBlock::Text(std::string_view path) const
{
    const Node* node = Find(path);
    // A value holding only its terminating zero is present and gives an empty string; a value of
    // no bytes, or a binary one, gives nullopt.
    if (node == nullptr || !node->IsText || node->Value.empty())
        return std::nullopt;
    return Utf8(node->Value);
}

} // namespace platform
