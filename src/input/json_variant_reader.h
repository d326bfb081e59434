#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// JSON text to variants: objects as QVariantMap, arrays as QVariantList,
// strings, qlonglong or double numbers, bools, and null as an invalid
// variant. A failure leaves the result invalid and the error text as
// "<message> at line <n> pos <p>".
class JsonVariantReader
{
public:
    bool Parse(QString const& text);
    // The bytes decoded by their byte-order mark, or by their first three
    // bytes, as UTF-8, UTF-16 or UTF-32 of either byte order.
    bool Parse(QByteArray const& data);

    QVariant Result() const { return mResult; }
    QString ErrorText() const { return mErrorText; }

private:
    QVariant mResult;
    QString mErrorText;
};
