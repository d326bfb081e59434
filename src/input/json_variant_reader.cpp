#include "input/json_variant_reader.h"

#include <QTextCodec>

#include "input/json_table_parser.h"
#include "input/json_token_scanner.h"

namespace {

QTextCodec* codec_for(QByteArray const& data)
{
    auto byte = [&](int i) { return static_cast<unsigned char>(data.at(i)); };
    if (data.size() >= 4) {
        if (byte(0) == 0 && byte(1) == 0)
            return QTextCodec::codecForName("UTF-32BE");
        if (byte(0) == 0)
            return QTextCodec::codecForName("UTF-16BE");
        if (byte(1) == 0 && byte(2) == 0)
            return QTextCodec::codecForName("UTF-32LE");
        if (byte(1) == 0)
            return QTextCodec::codecForName("UTF-16LE");
    }
    return QTextCodec::codecForName("UTF-8");
}

} // namespace

bool JsonVariantReader::Parse(QString const& text)
{
    JsonTokenScanner scanner(text);
    JsonTableParser parser;
    if (parser.Run(scanner)) {
        mResult = parser.result;
        mErrorText.clear();
        return true;
    }
    mResult = QVariant();
    mErrorText = QString("%1 at line %2 pos %3").arg(parser.errorMessage).arg(parser.errorLine).arg(parser.errorPosition);
    return false;
}

bool JsonVariantReader::Parse(QByteArray const& data)
{
    // A byte-order mark picks the codec; without one the first bytes do.
    QTextCodec* const fallback = codec_for(data);
    QTextCodec* const codec = QTextCodec::codecForUtfText(data, fallback);
    return Parse(codec->toUnicode(data));
}
