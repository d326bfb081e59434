// The "key = value" replies of the web services: any text reads without a
// crash, a float found is finite, a string is never empty (the default
// stands for that) and a list never holds more entries than the text has
// characters.
#include "network/parser_simple.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const text = service_reply_text(QByteArray(reinterpret_cast<char const*>(data), int(size)));
    ParserSimple const parser(text);
    for (char const* key : {"version", "timeout", "url", "spot", "a.b", "x+"}) {
        if (!std::isfinite(parser.GetFloat(key, 1.0f)))
            __builtin_trap();
        parser.GetInt(key, 0);
        parser.GetBool(key, false);
        if (parser.GetString(key, "fallback").isEmpty())
            __builtin_trap(); // the default stands for an empty value
        if (parser.GetStringList(key).size() > text.size())
            __builtin_trap();
    }
    return 0;
}
