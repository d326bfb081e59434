#pragma once

#include <QString>
#include <QVariant>

// The token codes of the JSON reader; their order is the order error
// messages list them in.
enum class JsonToken
{
    EndOfFile = 0,
    String = 1,
    Number = 2,
    LeftBrace = 3,
    RightBrace = 4,
    LeftBracket = 5,
    RightBracket = 6,
    Colon = 7,
    Comma = 8,
    False = 9,
    True = 10,
    Null = 11,
    Error = 12,
};
constexpr int kJsonTokenCount = 13;

// The token's name in error messages ("end of file", "string", "{", ...).
char const* json_token_name(JsonToken token);

// Reads a JSON text token by token. A string's or number's value is left in
// value; punctuation and keywords leave it invalid.
class JsonTokenScanner
{
public:
    explicit JsonTokenScanner(QString const& text) : text(text) {}

    JsonToken NextToken();

    QString const text;
    // Lines counted from 1 by the line feeds between tokens.
    int line = 1;
    // The next unread UTF-16 unit of the whole text.
    int position = 0;
    QVariant value;
    // Why the last Error token is one ("unterminated string", ...).
    QString error;

private:
    JsonToken ReadString();
    JsonToken ReadNumber();
    JsonToken ReadKeyword();
};
