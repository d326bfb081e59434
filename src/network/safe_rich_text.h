#pragma once

#include <QString>

// Rich text from a server, rebuilt from a short list of text-formatting
// elements before any Qt text document sees it. Tables, pictures, style
// sheets, scripts and every attribute that could name a resource are
// dropped (their text stays), links keep only web addresses, nesting stops
// at kMaxDepth and the input is read up to kMaxLength characters, so the
// result loads nothing and lays out in bounded time and stack.
class SafeRichText
{
public:
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxLength = 64 * 1024;

    static QString Filter(QString const& html);
};
