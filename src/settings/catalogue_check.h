#pragma once

#include <QByteArray>
#include <QString>

// A compiled translation catalogue's structure, checked before QTranslator
// reads it: QTranslator trusts every length and offset in the file and reads
// wherever they point. Checked: the file's size and magic number, every
// block within the file, the message offsets within the message block, every
// field of every message those offsets reach within that block, the context
// table and its names within theirs, the plural rules' grammar; a catalogue
// that names other catalogues to load is refused too. A catalogue that passes
// may still be refused by QTranslator, but no lookup in it reads outside it
// once it is handed over with zeros after it (catalogue_for_translator): a
// context name list may end with its block, and the reader then reads on,
// at most one name length (255 bytes) at a time, until a zero.

// The largest catalogue read (real ones are some hundred kilobytes).
constexpr qint64 kMaxCatalogueBytes = 8 * 1024 * 1024;

// The zeros after a catalogue in the translator's copy.
constexpr int kCataloguePadding = 256;

// What is wrong with the catalogue, in words for the user ("the message
// block runs past the end of the file"); empty when it is sound.
QString catalogue_fault(QByteArray const& bytes);

// The bytes to load into QTranslator (from memory, kept alive as long as it
// is) for a catalogue catalogue_fault found sound: the catalogue and
// kCataloguePadding zeros.
QByteArray catalogue_for_translator(QByteArray const& bytes);
