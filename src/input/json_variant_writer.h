#pragma once

#include <QString>
#include <QVariant>

// Variants to JSON text. A value of a type with no JSON form is written as
// null, with a message in the error text, and Write returns false.
class JsonVariantWriter
{
public:
    bool Write(QVariant const& value);

    QString Output() const { return mOutput; }
    QString ErrorText() const { return mErrorText; }

    void SetPretty(bool pretty) { mPretty = pretty; }
    bool IsPretty() const { return mPretty; }
    // n spaces for n >= 0, -n tabs for n < 0; Indent reads a tab unit back
    // negative.
    void SetIndent(int n);
    int Indent() const;

private:
    void WriteValue(QVariant const& value, int level);

    QString mOutput;
    QString mErrorText;
    bool mPretty = false;
    QString mIndentUnit = QStringLiteral("    ");
};

// The text between a JSON string's quotes.
QString EncodeJsonString(QString const& text);
