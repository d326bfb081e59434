#pragma once

#include <cstdio>
#include <string>

// The text a PNG file carries in its "Comment" text chunk: gradients and
// brush presets keep their records there. The handler reads and rewrites
// an open stream; the caller opens and closes it.
class MetadataHandler
{
public:
    MetadataHandler() = default;

    // Reads the whole stream from its start and takes the text of its first
    // "Comment" chunk. False when the stream is not a whole PNG chunk
    // sequence or has no such chunk; the text is then left empty.
    bool Read(std::FILE* stream);

    // Rewrites the stream (opened "r+b") so that it carries text in one
    // "Comment" chunk right after the header chunk, in place of any it had.
    // A stream that is not a whole PNG chunk sequence is left untouched.
    bool Write(std::FILE* stream, char const* text);

    std::string const& GetText() const { return mText; }

private:
    std::string mText;
};
