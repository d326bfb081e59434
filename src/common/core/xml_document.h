#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Every XML document from outside (artwork files, shortcut sets) is read
// through here. Qt's document reader recurses once per level of nesting, on
// the reading thread's stack, so a file of a few kilobytes nesting tens of
// thousands of elements would end the program; no file we write nests more
// than a handful of levels.
constexpr int kMaxXmlDepth = 256;

// Fills document from the text, or leaves it empty and returns false with
// the reason in problem (when given): not well-formed XML, or nesting deeper
// than kMaxXmlDepth. The depth is checked in one streaming pass before any
// node is made, and the tree is then built by the same streaming reader, so
// what the check passed is what is built.
bool read_xml_document(QString const& text, QDomDocument& document, QString* problem = nullptr);
// The same for bytes, whose encoding the XML declaration or a mark gives.
bool read_xml_document(QByteArray const& bytes, QDomDocument& document, QString* problem = nullptr);
