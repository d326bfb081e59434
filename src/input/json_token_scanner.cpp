#include "input/json_token_scanner.h"

#include <limits>

namespace {

bool is_number_char(QChar c)
{
    ushort const u = c.unicode();
    return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E';
}

int hex_value(QChar c)
{
    ushort const u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

char const* json_token_name(JsonToken token)
{
    static char const* const names[kJsonTokenCount] = {
        "end of file", "string", "number", "{", "}", "[", "]", ":", ",", "false", "true", "null", "error",
    };
    int const code = int(token);
    return code >= 0 && code < kJsonTokenCount ? names[code] : "error";
}

JsonToken JsonTokenScanner::NextToken()
{
    value = QVariant();
    int const length = text.size();
    while (position < length) {
        ushort const u = text.at(position).unicode();
        if (u == '\n')
            ++line;
        else if (u != '\t' && u != '\r' && u != ' ')
            break;
        ++position;
    }
    if (position >= length)
        return JsonToken::EndOfFile;

    ushort const u = text.at(position).unicode();
    switch (u) {
    case ',': ++position; return JsonToken::Comma;
    case ':': ++position; return JsonToken::Colon;
    case '[': ++position; return JsonToken::LeftBracket;
    case ']': ++position; return JsonToken::RightBracket;
    case '{': ++position; return JsonToken::LeftBrace;
    case '}': ++position; return JsonToken::RightBrace;
    case '"': ++position; return ReadString();
    default: break;
    }
    if (u == '+' || u == '-' || (u >= '0' && u <= '9'))
        return ReadNumber();
    if (u >= 'a' && u <= 'z')
        return ReadKeyword();
    error = QString("Unexpected character '%1'").arg(text.at(position));
    return JsonToken::Error;
}

JsonToken JsonTokenScanner::ReadString()
{
    int const length = text.size();
    int end = position;
    while (end < length && text.at(end) != QLatin1Char('"') && text.at(end) != QLatin1Char('\\'))
        ++end;
    if (end >= length) {
        position = length;
        error = "Unterminated string";
        return JsonToken::Error;
    }
    if (text.at(end) == QLatin1Char('"')) {
        value = text.mid(position, end - position);
        position = end + 1;
        return JsonToken::String;
    }

    QString decoded = text.mid(position, end - position);
    position = end + 1;
    bool pending = true;
    while (position < length) {
        QChar const c = text.at(position++);
        if (!pending) {
            if (c == QLatin1Char('\\')) {
                pending = true;
            } else if (c == QLatin1Char('"')) {
                value = decoded;
                return JsonToken::String;
            } else {
                decoded += c;
            }
            continue;
        }
        pending = false;
        switch (c.unicode()) {
        case 'b': decoded += QChar(8); break;
        case 'f': decoded += QChar(12); break;
        case 'n': decoded += QChar(10); break;
        case 'r': decoded += QChar(13); break;
        case 't': decoded += QChar(9); break;
        case 'u':
            // Four digits and at least one character after them.
            if (length - position >= 5) {
                int unit = 0;
                for (int i = 0; i < 4 && unit >= 0; ++i) {
                    int const digit = hex_value(text.at(position + i));
                    unit = digit < 0 ? -1 : unit * 16 + digit;
                }
                decoded += QChar(ushort(unit < 0 ? 0 : unit));
                position += 4;
            } else {
                decoded += c;
            }
            break;
        default: decoded += c; break;
        }
    }
    position = length;
    error = "Unterminated string";
    return JsonToken::Error;
}

JsonToken JsonTokenScanner::ReadNumber()
{
    int const start = position;
    int const length = text.size();
    qlonglong sign = 1;
    if (text.at(position) == QLatin1Char('-')) {
        sign = -1;
        ++position;
    } else if (text.at(position) == QLatin1Char('+')) {
        ++position;
    }
    int const runStart = position;
    bool fraction = false;
    while (position < length && is_number_char(text.at(position))) {
        ushort const u = text.at(position).unicode();
        fraction = fraction || u == '.' || u == 'e' || u == 'E';
        ++position;
    }
    auto as_double = [&] {
        bool ok = false;
        double const d = QStringView(text).mid(start, position - start).toDouble(&ok);
        value = ok ? d : 0.0;
    };
    if (fraction) {
        as_double();
        return JsonToken::Number;
    }
    qlonglong accumulated = 0;
    for (int i = runStart; i < position; ++i) {
        ushort const u = text.at(i).unicode();
        if (u < '0' || u > '9')
            continue;
        int const digit = u - '0';
        // Digits past a 64-bit integer: the number is kept as a double
        // rather than wrapped around.
        if (accumulated > (std::numeric_limits<qlonglong>::max() - digit) / 10) {
            double d = 0;
            for (int k = runStart; k < position; ++k) {
                ushort const v = text.at(k).unicode();
                if (v >= '0' && v <= '9')
                    d = d * 10 + (v - '0');
            }
            value = double(sign) * d;
            return JsonToken::Number;
        }
        accumulated = accumulated * 10 + digit;
    }
    value = accumulated * sign;
    return JsonToken::Number;
}

JsonToken JsonTokenScanner::ReadKeyword()
{
    int const start = position;
    int const length = text.size();
    while (position < length && text.at(position).unicode() >= 'a' && text.at(position).unicode() <= 'z')
        ++position;
    QStringView const word = QStringView(text).mid(start, position - start);
    if (word == QLatin1String("true"))
        return JsonToken::True;
    if (word == QLatin1String("false"))
        return JsonToken::False;
    if (word == QLatin1String("null"))
        return JsonToken::Null;
    error = QString("Unknown word '%1'").arg(word.left(32));
    return JsonToken::Error;
}
