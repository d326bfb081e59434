#include "common/core/metadata_handler.h"

#include <unistd.h>
#include <zlib.h>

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

constexpr std::size_t kMaxKeywordLength = 79;

bool is_text_chunk(Chunk const& c)
{
    return c.Is("tEXt") || c.Is("zTXt") || c.Is("iTXt");
}

bool crc_holds(Chunk const& c)
{
    std::uint32_t const stored = read_be32(c.Data() + c.length);
    return MetadataHandler::Crc32(c.type, c.length + 4) == stored;
}

// The chunk's keyword, or empty when it has none within the allowed length.
std::string chunk_keyword(Chunk const& c)
{
    char const* const data = reinterpret_cast<char const*>(c.Data());
    std::size_t const length = strnlen(data, std::min(c.length, kMaxKeywordLength + 1));
    if (length == 0 || length > kMaxKeywordLength || length >= c.length)
        return std::string();
    return std::string(data, length);
}

// The zlib stream inflated, or false when it is damaged or inflates to more
// than limit bytes.
bool inflate_bounded(unsigned char const* data, std::size_t size, std::size_t limit, std::string& out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::string result;
    unsigned char buffer[16384];
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = uInt(std::min<std::size_t>(size, 0xFFFFFFFFu));
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        result.append(reinterpret_cast<char const*>(buffer), sizeof buffer - stream.avail_out);
        if (result.size() > limit) {
            status = Z_DATA_ERROR;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_DATA_ERROR; // cut short
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return false;
    out.swap(result);
    return true;
}

std::string latin1_to_utf8(std::string const& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char ch : text) {
        if (ch < 0x80) {
            out += char(ch);
        } else {
            out += char(0xC0 | (ch >> 6));
            out += char(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// The UTF-8 text as Latin-1 when every character is printable Latin-1 or a
// line feed, which is what tEXt may hold.
bool utf8_to_printable_latin1(std::string const& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char const ch = (unsigned char)text[i];
        unsigned code = ch;
        if (ch >= 0x80) {
            if ((ch & 0xE0) != 0xC0 || i + 1 >= text.size() || ((unsigned char)text[i + 1] & 0xC0) != 0x80)
                return false;
            code = (ch & 0x1Fu) << 6 | ((unsigned char)text[i + 1] & 0x3Fu);
            ++i;
        }
        bool const printable = code == '\n' || (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xFF);
        if (!printable)
            return false;
        out += char(code);
    }
    return true;
}

bool keyword_allowed(std::string const& keyword)
{
    if (keyword.empty() || keyword.size() > kMaxKeywordLength || keyword.front() == ' ' || keyword.back() == ' '
        || keyword.find("  ") != std::string::npos)
        return false;
    for (unsigned char ch : keyword) {
        if (!((ch >= 0x20 && ch <= 0x7E) || ch >= 0xA1))
            return false;
    }
    return true;
}

// The text of a text chunk as UTF-8, or false when the chunk is malformed or too long.
bool text_chunk_text(Chunk const& c, std::size_t keywordLength, std::string& text)
{
    unsigned char const* p = c.Data() + keywordLength + 1;
    unsigned char const* const end = c.Data() + c.length;
    std::string raw;
    if (c.Is("tEXt")) {
        raw.assign(reinterpret_cast<char const*>(p), std::size_t(end - p));
        if (raw.size() > MetadataHandler::kMaxTextLength)
            return false;
        raw.resize(strnlen(raw.c_str(), raw.size()));
        text = latin1_to_utf8(raw);
        return true;
    }
    if (c.Is("zTXt")) {
        if (end - p < 1 || *p != 0)
            return false;
        if (!inflate_bounded(p + 1, std::size_t(end - p - 1), MetadataHandler::kMaxTextLength, raw))
            return false;
        raw.resize(strnlen(raw.c_str(), raw.size()));
        text = latin1_to_utf8(raw);
        return true;
    }
    // iTXt: compression flag and method, language tag, translated keyword, text.
    if (end - p < 2)
        return false;
    unsigned char const flag = p[0];
    unsigned char const method = p[1];
    p += 2;
    for (int field = 0; field < 2; ++field) {
        auto const* const zero = static_cast<unsigned char const*>(std::memchr(p, 0, std::size_t(end - p)));
        if (!zero)
            return false;
        p = zero + 1;
    }
    if (flag == 0) {
        raw.assign(reinterpret_cast<char const*>(p), std::size_t(end - p));
        if (raw.size() > MetadataHandler::kMaxTextLength)
            return false;
    } else if (flag != 1 || method != 0
               || !inflate_bounded(p, std::size_t(end - p), MetadataHandler::kMaxTextLength, raw)) {
        return false;
    }
    raw.resize(strnlen(raw.c_str(), raw.size()));
    text = raw;
    return true;
}

void append_text_chunk(Bytes& out, std::string const& keyword, std::string const& text)
{
    std::string latin1;
    bool const plain = utf8_to_printable_latin1(text, latin1);
    Bytes data(keyword.begin(), keyword.end());
    data.push_back(0);
    if (plain) {
        data.insert(data.end(), latin1.begin(), latin1.end());
    } else {
        // Uncompressed, no language tag, no translated keyword.
        data.insert(data.end(), {0, 0, 0, 0});
        data.insert(data.end(), text.begin(), text.end());
    }
    append_be32(out, std::uint32_t(data.size()));
    std::size_t const typeAt = out.size();
    if (plain)
        out.insert(out.end(), {'t', 'E', 'X', 't'});
    else
        out.insert(out.end(), {'i', 'T', 'X', 't'});
    out.insert(out.end(), data.begin(), data.end());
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

bool MetadataHandler::ReadTexts(unsigned char const* data, std::size_t size, Texts& texts)
{
    mError.clear();
    if (size > std::size_t(kMaxFileSize))
        return Fail(kTooLarge);
    std::vector<Chunk> chunks;
    if (char const* const refused = split_chunks(data, size, chunks))
        return Fail(refused);
    Texts found;
    for (Chunk const& c : chunks) {
        if (!is_text_chunk(c) || !crc_holds(c))
            continue;
        std::string const keyword = chunk_keyword(c);
        std::string text;
        if (keyword.empty() || found.count(keyword) || !text_chunk_text(c, keyword.size(), text))
            continue;
        found.emplace(keyword, std::move(text));
    }
    texts.swap(found);
    return true;
}

bool MetadataHandler::WriteTexts(unsigned char const* data, std::size_t size, Texts const& texts,
                                 std::vector<unsigned char>& out)
{
    mError.clear();
    for (auto const& entry : texts) {
        if (!keyword_allowed(entry.first))
            return Fail("The text has no valid keyword.");
        if (entry.second.size() > kMaxTextLength)
            return Fail(kTextTooLong);
    }
    if (size > std::size_t(kMaxFileSize))
        return Fail(kTooLarge);
    std::vector<Chunk> chunks;
    if (char const* const refused = split_chunks(data, size, chunks))
        return Fail(refused);
    if (!chunks.front().Is("IHDR"))
        return Fail(kNotPng);

    Bytes result(kSignature, kSignature + sizeof kSignature);
    result.reserve(size + 64);
    for (Chunk const& c : chunks) {
        if (is_text_chunk(c) && texts.count(chunk_keyword(c)))
            continue;
        if (c.Is("IEND")) {
            for (auto const& entry : texts)
                append_text_chunk(result, entry.first, entry.second);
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
