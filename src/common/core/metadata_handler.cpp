#include "common/core/metadata_handler.h"

#include <unistd.h>

#include <array>
#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// With its zero separator.
constexpr char kKeyword[] = "Comment";
constexpr std::size_t kKeywordSize = sizeof kKeyword;
// The largest chunk length PNG allows.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

constexpr char kNotPng[] = "The file is not a PNG picture.";
constexpr char kCut[] = "The file is cut short or damaged.";
constexpr char kTooLarge[] = "The file is too large.";
constexpr char kTextTooLong[] = "The text is too long.";
constexpr char kNoComment[] = "The file holds no comment.";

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
    unsigned char const* type;

    std::size_t Size() const { return 12 + length; }
    unsigned char const* Data() const { return type + 4; }
    bool Is(char const* name) const { return std::memcmp(type, name, 4) == 0; }
    bool IsComment() const
    {
        return Is("tEXt") && length >= kKeywordSize && std::memcmp(Data(), kKeyword, kKeywordSize) == 0;
    }
};

// The chunks from the signature up to IEND, each lying wholly inside the
// file; bytes behind IEND are not looked at. Null, or why the file is refused.
char const* split_chunks(unsigned char const* data, std::size_t size, std::vector<Chunk>& chunks)
{
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return kNotPng;
    std::size_t pos = sizeof kSignature;
    while (size - pos >= 12) {
        std::uint32_t const length = read_be32(data + pos);
        if (length > kMaxChunkLength || length > size - pos - 12)
            return kCut;
        Chunk const c{pos, length, data + pos + 4};
        chunks.push_back(c);
        pos += c.Size();
        if (c.Is("IEND"))
            return nullptr;
    }
    return kCut;
}

// The text of a comment chunk: up to its end or a stray zero byte.
std::string comment_text(Chunk const& c)
{
    char const* const text = reinterpret_cast<char const*>(c.Data()) + kKeywordSize;
    return std::string(text, strnlen(text, c.length - kKeywordSize));
}

void append_comment(Bytes& out, char const* text, std::size_t length)
{
    append_be32(out, std::uint32_t(kKeywordSize + length));
    std::size_t const typeAt = out.size();
    out.insert(out.end(), {'t', 'E', 'X', 't'});
    out.insert(out.end(), kKeyword, kKeyword + kKeywordSize);
    out.insert(out.end(), text, text + length);
    append_be32(out, MetadataHandler::Crc32(out.data() + typeAt, out.size() - typeAt));
}

// JFIF: start of image, then an APP0 segment whose length field says 16.
constexpr std::size_t kJpegCommentAt = 20;
constexpr std::size_t kJpegHeaderSize = 24;

bool is_jfif(Bytes const& file)
{
    return file.size() >= kJpegHeaderSize && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF
        && file[3] == 0xE0 && file[4] == 0 && file[5] == 16;
}

bool has_jpeg_comment(Bytes const& file)
{
    return file[kJpegCommentAt] == 0xFF && file[kJpegCommentAt + 1] == 0xFE;
}

} // namespace

MetadataHandler::MetadataHandler() = default;

MetadataHandler::~MetadataHandler() = default;

bool MetadataHandler::Fail(char const* reason)
{
    mError = reason;
    return false;
}

long MetadataHandler::GetFileLength(std::FILE* stream)
{
    if (!stream)
        return -1;
    long const position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long const length = std::ftell(stream);
    if (std::fseek(stream, position, SEEK_SET) != 0)
        return -1;
    return length;
}

std::uint32_t MetadataHandler::Crc32(unsigned char const* bytes, std::size_t length)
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
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool MetadataHandler::ReadBytes(void* buffer, std::size_t size, std::size_t count, std::FILE* stream)
{
    return std::fread(buffer, size, count, stream) == count;
}

bool MetadataHandler::WriteBytes(void const* buffer, std::size_t size, std::size_t count, std::FILE* stream)
{
    return std::fwrite(buffer, size, count, stream) == count;
}

bool MetadataHandler::ReadAll(std::FILE* stream, std::vector<unsigned char>& file)
{
    long const length = GetFileLength(stream);
    if (length < 0 || std::fseek(stream, 0, SEEK_SET) != 0)
        return Fail("The file can not be read.");
    // Bounded before anything is allocated.
    if (length > kMaxFileSize)
        return Fail(kTooLarge);
    file.resize(std::size_t(length));
    if (!file.empty() && !ReadBytes(file.data(), 1, file.size(), stream))
        return Fail("The file can not be read.");
    return true;
}

bool MetadataHandler::Rewrite(std::FILE* stream, std::vector<unsigned char> const& content)
{
    if (std::fseek(stream, 0, SEEK_SET) != 0)
        return Fail("The file can not be written.");
    if (!WriteBytes(content.data(), 1, content.size(), stream) || std::fflush(stream) != 0
        || ftruncate(fileno(stream), off_t(content.size())) != 0)
        return Fail("The file can not be written.");
    return true;
}

bool MetadataHandler::Read(unsigned char const* data, std::size_t size)
{
    mError.clear();
    if (size > std::size_t(kMaxFileSize))
        return Fail(kTooLarge);
    std::vector<Chunk> chunks;
    if (char const* const refused = split_chunks(data, size, chunks))
        return Fail(refused);
    for (Chunk const& c : chunks) {
        if (!c.IsComment())
            continue;
        if (c.length - kKeywordSize > kMaxTextLength)
            return Fail(kTextTooLong);
        mText = comment_text(c);
        return true;
    }
    return Fail(kNoComment);
}

bool MetadataHandler::Write(unsigned char const* data, std::size_t size, char const* text,
                            std::vector<unsigned char>& out)
{
    mError.clear();
    if (!text)
        return Fail(kTextTooLong);
    std::size_t const length = std::strlen(text);
    if (length > kMaxTextLength)
        return Fail(kTextTooLong);
    if (size > std::size_t(kMaxFileSize))
        return Fail(kTooLarge);
    std::vector<Chunk> chunks;
    if (char const* const refused = split_chunks(data, size, chunks))
        return Fail(refused);
    if (!chunks.front().Is("IHDR"))
        return Fail(kNotPng);

    Bytes result(kSignature, kSignature + sizeof kSignature);
    result.reserve(size + length + 32);
    bool written = false;
    for (Chunk const& c : chunks) {
        if (c.IsComment() || (c.Is("IEND") && !written)) {
            // The first comment chunk is replaced where it stands and later
            // ones are dropped: one record per file.
            if (!written)
                append_comment(result, text, length);
            written = true;
            if (!c.Is("IEND"))
                continue;
        }
        result.insert(result.end(), data + c.offset, data + c.offset + c.Size());
    }
    out.swap(result);
    return true;
}

bool MetadataHandler::Read(std::FILE* stream)
{
    Bytes file;
    if (!ReadAll(stream, file))
        return false;
    return Read(file.data(), file.size());
}

bool MetadataHandler::Write(std::FILE* stream, char const* text)
{
    Bytes file;
    Bytes out;
    if (!ReadAll(stream, file) || !Write(file.data(), file.size(), text, out))
        return false;
    return Rewrite(stream, out);
}

bool MetadataHandler::HasComment(std::FILE* stream)
{
    MetadataHandler probe;
    bool const found = probe.Read(stream);
    mError = probe.mError;
    return found;
}

bool MetadataHandler::ReadJpegComment(std::FILE* stream)
{
    Bytes file;
    if (!ReadAll(stream, file))
        return false;
    mError.clear();
    if (!is_jfif(file))
        return Fail("The file is not a JPEG picture.");
    if (!has_jpeg_comment(file)) {
        mText.clear();
        return true;
    }
    std::size_t const segment = std::size_t(file[22]) << 8 | file[23];
    if (segment < 2 || kJpegCommentAt + 2 + segment > file.size())
        return Fail(kCut);
    char const* const text = reinterpret_cast<char const*>(file.data() + kJpegHeaderSize);
    mText.assign(text, strnlen(text, segment - 2));
    return true;
}

bool MetadataHandler::WriteJpegComment(std::FILE* stream, char const* text)
{
    mError.clear();
    std::size_t const length = text ? std::strlen(text) : 0;
    // The segment's 16-bit length counts itself.
    if (!text || length > 0xFFFF - 2)
        return Fail(kTextTooLong);
    Bytes file;
    if (!ReadAll(stream, file))
        return false;
    if (!is_jfif(file))
        return Fail("The file is not a JPEG picture.");
    std::size_t rest = kJpegCommentAt;
    if (has_jpeg_comment(file)) {
        std::size_t const segment = std::size_t(file[22]) << 8 | file[23];
        if (segment < 2 || kJpegCommentAt + 2 + segment > file.size())
            return Fail(kCut);
        rest = kJpegCommentAt + 2 + segment;
    }
    Bytes out(file.begin(), file.begin() + long(kJpegCommentAt));
    out.reserve(file.size() + length + 4);
    out.insert(out.end(), {0xFF, 0xFE, (unsigned char)((length + 2) >> 8), (unsigned char)(length + 2)});
    out.insert(out.end(), text, text + length);
    out.insert(out.end(), file.begin() + long(rest), file.end());
    return Rewrite(stream, out);
}
