#include "common/qt/toolkit/core/metadata_handler.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr char kKeyword[] = "Comment";
// Far beyond any record a gradient or preset writes; a larger file is not one of ours.
constexpr long kMaxFileSize = 64L << 20;

std::uint32_t crc32_of(unsigned char const* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu)
{
    static std::array<std::uint32_t, 256> const table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t read_be32(unsigned char const* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

void append_be32(Bytes& out, std::uint32_t v)
{
    out.push_back((unsigned char)(v >> 24));
    out.push_back((unsigned char)(v >> 16));
    out.push_back((unsigned char)(v >> 8));
    out.push_back((unsigned char)v);
}

struct Chunk
{
    std::size_t offset; // of the length field
    std::size_t length; // of the data
    char type[5];

    std::size_t Size() const { return 12 + length; }
    unsigned char const* Data(Bytes const& file) const { return file.data() + offset + 8; }
};

bool read_all(std::FILE* stream, Bytes& out)
{
    if (!stream || std::fseek(stream, 0, SEEK_END) != 0)
        return false;
    long const size = std::ftell(stream);
    if (size < 0 || size > kMaxFileSize || std::fseek(stream, 0, SEEK_SET) != 0)
        return false;
    out.resize(std::size_t(size));
    return out.empty() || std::fread(out.data(), 1, out.size(), stream) == out.size();
}

// The chunks from the signature to IEND, each lying wholly inside the file.
bool split_chunks(Bytes const& file, std::vector<Chunk>& chunks)
{
    if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0)
        return false;
    std::size_t pos = sizeof kSignature;
    while (file.size() - pos >= 12) {
        std::size_t const length = read_be32(file.data() + pos);
        if (length > file.size() - pos - 12)
            return false;
        Chunk c{pos, length, {}};
        std::memcpy(c.type, file.data() + pos + 4, 4);
        chunks.push_back(c);
        pos += c.Size();
        if (std::memcmp(c.type, "IEND", 4) == 0)
            return true;
    }
    return false;
}

bool is_comment(Bytes const& file, Chunk const& c)
{
    return std::memcmp(c.type, "tEXt", 4) == 0 && c.length >= sizeof kKeyword
        && std::memcmp(c.Data(file), kKeyword, sizeof kKeyword) == 0;
}

} // namespace

bool MetadataHandler::Read(std::FILE* stream)
{
    mText.clear();
    Bytes file;
    std::vector<Chunk> chunks;
    if (!read_all(stream, file) || !split_chunks(file, chunks))
        return false;
    for (Chunk const& c : chunks) {
        if (!is_comment(file, c))
            continue;
        char const* text = reinterpret_cast<char const*>(c.Data(file)) + sizeof kKeyword;
        std::size_t const size = c.length - sizeof kKeyword;
        // The text ends at the chunk's end or at a stray zero byte.
        mText.assign(text, strnlen(text, size));
        return true;
    }
    return false;
}

bool MetadataHandler::Write(std::FILE* stream, char const* text)
{
    Bytes file;
    std::vector<Chunk> chunks;
    if (!text || !read_all(stream, file) || !split_chunks(file, chunks)
        || std::memcmp(chunks.front().type, "IHDR", 4) != 0)
        return false;

    Bytes comment(kKeyword, kKeyword + sizeof kKeyword);
    comment.insert(comment.end(), text, text + std::strlen(text));

    Bytes out(kSignature, kSignature + sizeof kSignature);
    out.reserve(file.size() + comment.size() + 12);
    for (Chunk const& c : chunks) {
        if (is_comment(file, c))
            continue;
        out.insert(out.end(), file.begin() + long(c.offset), file.begin() + long(c.offset + c.Size()));
        if (&c == &chunks.front()) {
            append_be32(out, std::uint32_t(comment.size()));
            std::size_t const typeAt = out.size();
            out.insert(out.end(), {'t', 'E', 'X', 't'});
            out.insert(out.end(), comment.begin(), comment.end());
            append_be32(out, crc32_of(out.data() + typeAt, out.size() - typeAt) ^ 0xFFFFFFFFu);
        }
    }

    if (std::fseek(stream, 0, SEEK_SET) != 0 || std::fwrite(out.data(), 1, out.size(), stream) != out.size()
        || std::fflush(stream) != 0)
        return false;
    return ftruncate(fileno(stream), off_t(out.size())) == 0;
}
