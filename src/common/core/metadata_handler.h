#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The text a PNG file carries in its "Comment" text chunk (type "tEXt",
// keyword "Comment"): gradients and brush presets keep their records there,
// so each file stays an ordinary picture. A JPEG comment segment right after
// the JFIF header is served the same way.
//
// The stream operations take a stream the caller opened ("rb" to read, "r+b"
// to write) and closes; they read the whole file from its first byte. Input
// is hostile: a file that is not a whole PNG chunk sequence up to IEND,
// larger than kMaxFileSize, or whose chunk runs past its end is refused with
// false and left untouched; GetError then says why. No operation shows a
// message or throws: callers tell the user.
//
// A new chunk goes right before IEND, behind the image data; an existing
// one is replaced where it stands. Chunks are read wherever they stand, with
// the full 32-bit length, and never past the end of the file. One handler
// serves one file operation.
class MetadataHandler
{
public:
    // Far beyond any picture a gradient or preset carries; a larger file is not one of ours.
    static constexpr long kMaxFileSize = 64L << 20;
    // Longer texts are refused both ways.
    static constexpr std::size_t kMaxTextLength = 65535;

    MetadataHandler();
    virtual ~MetadataHandler();

    // Takes the text of the file's first "Comment" chunk; it ends at the
    // chunk's end or at a stray zero byte. False when the file is refused or
    // has no such chunk; the text is then left as it was.
    bool Read(std::FILE* stream);
    // Rewrites the file so that it carries text in one "Comment" chunk: the
    // first existing one is replaced in its place and any further ones are
    // dropped, else the chunk is added before IEND. The file is cut to its
    // new length, so no stale bytes remain behind IEND. A refused file is
    // left untouched; a failing write may leave it partly rewritten.
    bool Write(std::FILE* stream, char const* text);
    // Whether Read would find a chunk; the text is left as it is.
    bool HasComment(std::FILE* stream);

    // The same on a whole file held in memory, for writers that save
    // through a temporary file. Write leaves out alone when it refuses.
    bool Read(unsigned char const* data, std::size_t size);
    bool Write(unsigned char const* data, std::size_t size, char const* text, std::vector<unsigned char>& out);

    // Texts of any PNG text chunk by keyword, as UTF-8: tEXt and zTXt (Latin-1,
    // the second compressed) and iTXt (UTF-8, compressed or not).
    using Texts = std::map<std::string, std::string>;
    // The first chunk of each keyword counts; a text ends at a stray zero
    // byte. A text chunk that is malformed, fails its CRC or inflates beyond
    // kMaxTextLength is passed over, as a picture reader passes over a
    // damaged ancillary chunk. False only when the file is refused.
    bool ReadTexts(unsigned char const* data, std::size_t size, Texts& texts);
    // The file with every text chunk of these keywords dropped and one chunk
    // per entry added before IEND: tEXt for printable Latin-1 (line feeds
    // allowed), else uncompressed iTXt. Keywords are 1 to 79 printable
    // Latin-1 characters without leading, trailing or double spaces.
    bool WriteTexts(unsigned char const* data, std::size_t size, Texts const& texts, std::vector<unsigned char>& out);

    // The comment segment at byte 20 of a JFIF file (FF D8, then an APP0
    // segment of length 16). Reading a file without one there gives the
    // empty text and true. Writing replaces that segment or inserts one.
    bool ReadJpegComment(std::FILE* stream);
    bool WriteJpegComment(std::FILE* stream, char const* text);

    // The text found by the last successful read.
    std::string const& GetText() const { return mText; }
    // Why the last operation failed, in a sentence for the user; empty after a success.
    std::string const& GetError() const { return mError; }

    // The stream's length in bytes, or -1; its position is kept.
    static long GetFileLength(std::FILE* stream);
    // The CRC-32 of PNG chunks.
    static std::uint32_t Crc32(unsigned char const* bytes, std::size_t length);
    // Whether fread and fwrite transferred every item.
    static bool ReadBytes(void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
    static bool WriteBytes(void const* buffer, std::size_t size, std::size_t count, std::FILE* stream);

private:
    bool ReadAll(std::FILE* stream, std::vector<unsigned char>& file);
    bool Rewrite(std::FILE* stream, std::vector<unsigned char> const& content);
    bool Fail(char const* reason);

    std::string mText;
    std::string mError;
};
