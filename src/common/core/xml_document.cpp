#include "common/core/xml_document.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

QString where(QXmlStreamReader const& reader)
{
    return QString(" at line %1 column %2").arg(reader.lineNumber()).arg(reader.columnNumber());
}

// The reason the document cannot be read, empty when it can.
QString refusal(QXmlStreamReader& reader)
{
    int depth = 0;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > kMaxXmlDepth)
                return QString("elements nested deeper than %1 levels").arg(kMaxXmlDepth) + where(reader);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError())
        return reader.errorString() + where(reader);
    return QString();
}

template <class Input>
bool read_document(Input const& input, QDomDocument& document, QString* problem)
{
    document = QDomDocument();
    QString reason;
    {
        QXmlStreamReader check(input);
        reason = refusal(check);
    }
    if (reason.isEmpty()) {
        QXmlStreamReader reader(input);
        QString message;
        int line = 0;
        int column = 0;
        if (!document.setContent(&reader, false, &message, &line, &column)) {
            document = QDomDocument();
            reason = QString("%1 at line %2 column %3").arg(message).arg(line).arg(column);
        }
    }
    if (problem)
        *problem = reason;
    return reason.isEmpty();
}

} // namespace

bool read_xml_document(QString const& text, QDomDocument& document, QString* problem)
{
    return read_document(text, document, problem);
}

bool read_xml_document(QByteArray const& bytes, QDomDocument& document, QString* problem)
{
    return read_document(bytes, document, problem);
}
