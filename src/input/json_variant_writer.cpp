#include "input/json_variant_writer.h"

#include <QStringList>
#include <cmath>

QString EncodeJsonString(QString const& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar const c : text) {
        ushort const u = c.unicode();
        switch (u) {
        case 8: out += QLatin1String("\\b"); continue;
        case 9: out += QLatin1String("\\t"); continue;
        case 10: out += QLatin1String("\\n"); continue;
        case 12: out += QLatin1String("\\f"); continue;
        case 13: out += QLatin1String("\\r"); continue;
        case '"': out += QLatin1String("\\\""); continue;
        case '/': out += QLatin1String("\\/"); continue;
        case '\\': out += QLatin1String("\\\\"); continue;
        default: break;
        }
        // Other control characters are escaped too: written bare they would
        // make text no reader takes.
        if (u > 127 || u < 32 || u == 127)
            out += QString("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void JsonVariantWriter::SetIndent(int n)
{
    mIndentUnit = n >= 0 ? QString(n, QLatin1Char(' ')) : QString(-n, QLatin1Char('\t'));
}

int JsonVariantWriter::Indent() const
{
    return mIndentUnit.count(QLatin1Char(' ')) - mIndentUnit.count(QLatin1Char('\t'));
}

bool JsonVariantWriter::Write(QVariant const& value)
{
    mOutput.clear();
    mErrorText.clear();
    WriteValue(value, 0);
    return mErrorText.isEmpty();
}

void JsonVariantWriter::WriteValue(QVariant const& value, int level)
{
    int const type = value.userType();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QVariantList const list = value.toList();
        mOutput += QLatin1Char('[');
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0)
                mOutput += mPretty ? QLatin1String(", ") : QLatin1String(",");
            WriteValue(list.at(i), level + 1);
        }
        mOutput += QLatin1Char(']');
        return;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap const map = value.toMap();
        QString const pad = mIndentUnit.repeated(level);
        if (!mPretty || level == 0)
            mOutput += QLatin1Char('{');
        else
            mOutput += QLatin1Char('\n') + pad + QLatin1String("{\n");
        bool first = true;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!first) {
                mOutput += QLatin1Char(',');
                if (mPretty)
                    mOutput += QLatin1Char('\n');
            }
            first = false;
            if (mPretty)
                mOutput += pad + QLatin1Char(' ');
            mOutput += QLatin1Char('"') + EncodeJsonString(it.key()) + QLatin1String("\":");
            WriteValue(it.value(), level + 1);
        }
        if (mPretty)
            mOutput += QLatin1Char('\n') + pad;
        mOutput += QLatin1Char('}');
        return;
    }
    switch (type) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        mOutput += QLatin1Char('"') + EncodeJsonString(value.toString()) + QLatin1Char('"');
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        double const d = value.toDouble();
        mOutput += std::isfinite(d) ? QString::number(d, 'g', 15) : QStringLiteral("null");
        return;
    }
    case QMetaType::Bool: mOutput += value.toBool() ? QLatin1String("true") : QLatin1String("false"); return;
    case QMetaType::UnknownType: mOutput += QLatin1String("null"); return;
    case QMetaType::Int:
    case QMetaType::LongLong: mOutput += QString::number(value.toLongLong()); return;
    case QMetaType::UInt:
    case QMetaType::ULongLong: mOutput += QString::number(value.toULongLong()); return;
    case QMetaType::QChar:
        mOutput += QLatin1Char('"') + EncodeJsonString(QString(value.toChar())) + QLatin1Char('"');
        return;
    default: break;
    }
    bool ok = false;
    qlonglong const whole = value.canConvert(QMetaType::LongLong) ? value.toLongLong(&ok) : 0;
    if (ok) {
        mOutput += QString::number(whole);
        return;
    }
    if (value.canConvert(QMetaType::QString)) {
        mOutput += QLatin1Char('"') + EncodeJsonString(value.toString()) + QLatin1Char('"');
        return;
    }
    mOutput += QLatin1String("null");
    if (!mErrorText.isEmpty())
        mErrorText += QLatin1Char('\n');
    mErrorText += QString("Unsupported type %1 (id: %2)").arg(QLatin1String(value.typeName())).arg(type);
}
