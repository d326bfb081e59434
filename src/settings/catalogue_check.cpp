#include "settings/catalogue_check.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

unsigned char const kMagic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                  0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};

// Block tags.
enum : unsigned char
{
    kContexts = 0x2f,
    kHashes = 0x42,
    kMessages = 0x69,
    kNumerusRules = 0x88,
    kDependencies = 0x96,
    kLanguage = 0xa7,
};

// Message field tags.
enum : unsigned char
{
    kEnd = 1,
    kTranslation = 3,
    kObsolete = 5,
    kSourceText = 6,
    kContext = 7,
    kComment = 8,
};

// Plural rule operators.
enum : unsigned char
{
    kOpMask = 0x07,
    kEqual = 0x01,
    kLess = 0x02,
    kLessOrEqual = 0x03,
    kBetween = 0x04,
    kAnd = 0xfd,
    kOr = 0xfe,
    kNewRule = 0xff,
};

struct Block
{
    unsigned char const* data = nullptr;
    quint64 size = 0;
};

QString catalogue_tr(char const* text) { return QCoreApplication::translate("Catalogue", text); }

quint32 read32(unsigned char const* p) { return qFromBigEndian<quint32>(p); }
quint16 read16(unsigned char const* p) { return qFromBigEndian<quint16>(p); }

// A chain of fields walked from each start; sound marks the positions a
// walk already passed, so shared tails are walked once and the whole check
// stays linear in the file's size.
QString message_fault(Block const& messages, quint64 start, std::vector<bool>& sound)
{
    std::vector<quint64> walked;
    quint64 at = start;
    while (at < messages.size && !sound[at]) {
        walked.push_back(at);
        unsigned char const tag = messages.data[at++];
        if (tag == kEnd)
            break;
        if (tag != kTranslation && tag != kObsolete && tag != kSourceText && tag != kContext && tag != kComment)
            return catalogue_tr("a message holds a field of unknown kind");
        if (messages.size - at < 4)
            return catalogue_tr("a message field's length lies past the message block");
        if (tag == kObsolete) {
            at += 4;
            continue;
        }
        quint64 const length = read32(messages.data + at);
        at += 4;
        if (length > messages.size - at)
            return catalogue_tr("a message text runs past the message block");
        // The reader looks at a comment's first byte even when it is empty.
        if (tag == kComment && at >= messages.size)
            return catalogue_tr("a message comment lies past the message block");
        if (tag == kTranslation && length % 2 != 0)
            return catalogue_tr("a translation has an odd number of bytes");
        at += length;
    }
    for (quint64 position : walked)
        sound[position] = true;
    return QString();
}

QString hashes_fault(Block const& hashes, Block const& messages)
{
    if (hashes.size % 8 != 0)
        return catalogue_tr("the message index is not a whole number of entries");
    std::vector<bool> sound(messages.size, false);
    for (quint64 entry = 0; entry < hashes.size; entry += 8) {
        quint64 const offset = read32(hashes.data + entry + 4);
        if (offset >= messages.size)
            return catalogue_tr("a message offset lies outside the message block");
        QString const fault = message_fault(messages, offset, sound);
        if (!fault.isEmpty())
            return fault;
    }
    return QString();
}

QString contexts_fault(Block const& contexts)
{
    if (contexts.size < 2)
        return catalogue_tr("the context table is cut short");
    quint64 const slotCount = read16(contexts.data);
    if (slotCount == 0)
        return catalogue_tr("the context table has no slots");
    quint64 const names = 2 + 2 * slotCount;
    if (names > contexts.size)
        return catalogue_tr("the context table runs past its block");
    std::vector<bool> sound(contexts.size, false);
    for (quint64 slot = 0; slot < slotCount; ++slot) {
        quint64 const offset = read16(contexts.data + 2 + 2 * slot);
        if (offset == 0)
            continue;
        std::vector<quint64> walked;
        quint64 at = names + 2 * offset;
        if (at >= contexts.size)
            return catalogue_tr("a context name lies outside the context block");
        for (;;) {
            // The last list may end with the block (lrelease writes it so):
            // the reader reads on into the zeros after the catalogue.
            if (at == contexts.size || sound[at])
                break;
            walked.push_back(at);
            quint64 const length = contexts.data[at++];
            if (length == 0)
                break;
            if (length > contexts.size - at)
                return catalogue_tr("a context name runs past the context block");
            at += length;
        }
        for (quint64 position : walked)
            sound[position] = true;
    }
    return QString();
}

// Rules joined by "and", "or" and "new rule", each an operator byte and one
// operand (two for "between").
bool numerus_rules_sound(Block const& rules)
{
    if (rules.size == 0)
        return true;
    quint64 at = 0;
    for (;;) {
        unsigned char const op = rules.data[at];
        if (op & 0x80)
            return false;
        unsigned char const kind = op & kOpMask;
        bool const oneOperand = kind == kEqual || kind == kLess || kind == kLessOrEqual;
        quint64 const operands = kind == kBetween ? 2 : oneOperand ? 1 : 0;
        if (operands == 0 || rules.size - at - 1 < operands)
            return false;
        at += 1 + operands;
        if (at == rules.size)
            return true;
        unsigned char const joint = rules.data[at];
        if (joint != kAnd && joint != kOr && joint != kNewRule)
            return false;
        if (++at == rules.size)
            return false;
    }
}

} // namespace

QByteArray catalogue_for_translator(QByteArray const& bytes)
{
    return bytes + QByteArray(kCataloguePadding, '\0');
}

QString catalogue_fault(QByteArray const& bytes)
{
    if (bytes.size() > kMaxCatalogueBytes)
        return catalogue_tr("it is larger than %1 MB").arg(kMaxCatalogueBytes / (1024 * 1024));
    auto const* const data = reinterpret_cast<unsigned char const*>(bytes.constData());
    quint64 const size = quint64(bytes.size());
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return catalogue_tr("it is not a translation catalogue");

    Block contexts, hashes, messages, rules;
    bool seen[256] = {};
    for (quint64 at = sizeof kMagic; at < size;) {
        if (size - at < 5)
            return catalogue_tr("the file ends inside a block header");
        unsigned char const tag = data[at];
        quint64 const length = read32(data + at + 1);
        at += 5;
        if (tag == 0 || length == 0)
            return catalogue_tr("a block has no kind or no length");
        if (length > size - at)
            return catalogue_tr("a block runs past the end of the file");
        if (seen[tag])
            return catalogue_tr("a block is there twice");
        seen[tag] = true;
        Block const block{data + at, length};
        switch (tag) {
        case kContexts:
            contexts = block;
            break;
        case kHashes:
            hashes = block;
            break;
        case kMessages:
            messages = block;
            break;
        case kNumerusRules:
            rules = block;
            break;
        case kDependencies:
            return catalogue_tr("it names other catalogues to load");
        case kLanguage:
        default:
            break;
        }
        at += length;
    }
    if (!hashes.data)
        return catalogue_tr("the message index is missing");
    if (!messages.data)
        return catalogue_tr("the message block is missing");
    QString fault = hashes_fault(hashes, messages);
    if (fault.isEmpty() && contexts.data)
        fault = contexts_fault(contexts);
    if (fault.isEmpty() && !numerus_rules_sound(rules))
        fault = catalogue_tr("its plural rules are malformed");
    return fault;
}
