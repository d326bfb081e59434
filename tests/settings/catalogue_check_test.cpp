#include <gtest/gtest.h>

#include <QDataStream>
#include <QFileInfo>
#include <QTranslator>
#include <QtEndian>

#include <functional>

#include "language_folder.h"
#include "message_capture.h"
#include "settings/catalogue_check.h"
#include "settings/language.h"
#include "test_support.h"

namespace {

using CatalogueFolder = LanguageFolder;

// Where the fields of a catalogue lie, found by walking it as the reader
// does: the header of each block by its tag, and in the message block the
// fields of the first message.
struct Layout
{
    explicit Layout(QByteArray const& bytes)
    {
        for (int at = 16; at + 5 <= bytes.size();) {
            auto const tag = static_cast<unsigned char>(bytes[at]);
            int const length = int(qFromBigEndian<quint32>(bytes.constData() + at + 1));
            blocks[tag] = at;
            at += 5 + length;
        }
        int at = Data(0x69);
        for (;;) {
            auto const tag = static_cast<unsigned char>(bytes[at]);
            fields[tag] = at;
            if (tag == 1 || tag == 5)
                break;
            at += 5 + int(qFromBigEndian<quint32>(bytes.constData() + at + 1));
        }
    }
    // Where the block's data begin.
    int Data(unsigned char tag) const { return blocks.at(tag) + 5; }

    std::map<unsigned char, int> blocks;
    std::map<unsigned char, int> fields;
};

QByteArray built_catalogue(char const* stem)
{
    QFile file(QString(VELLORA_TEST_CATALOGUES) + "/" + stem + ".lang");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put32(QByteArray& bytes, int at, quint32 value) { qToBigEndian(value, bytes.data() + at); }
void put16(QByteArray& bytes, int at, quint16 value) { qToBigEndian(value, bytes.data() + at); }

enum : unsigned char
{
    kContexts = 0x2f,
    kHashes = 0x42,
    kMessages = 0x69,
    kNumerus = 0x88,
    kLanguageBlock = 0xa7,
    kTranslation = 3,
    kSourceText = 6,
    kContextField = 7,
    kComment = 8,
};

struct Damage
{
    char const* what;
    std::function<void(QByteArray&, Layout const&)> apply;
    char const* fault; // the words the message gives
};

// A sound catalogue with every kind of block, cut or corrupted at each of
// its structural fields.
std::vector<Damage> damages()
{
    return {
        {"cut inside the magic number", [](QByteArray& b, Layout const&) { b.truncate(10); },
         "not a translation catalogue"},
        {"magic number changed", [](QByteArray& b, Layout const&) { b[3] = 'x'; }, "not a translation catalogue"},
        {"cut inside a block header", [](QByteArray& b, Layout const& l) { b.truncate(l.blocks.at(kHashes) + 3); },
         "ends inside a block header"},
        {"stray bytes after the last block", [](QByteArray& b, Layout const&) { b.append("ab"); },
         "ends inside a block header"},
        {"cut inside the message block", [](QByteArray& b, Layout const& l) { b.truncate(l.Data(kMessages) + 40); },
         "runs past the end of the file"},
        {"index length past the file",
         [](QByteArray& b, Layout const& l) { put32(b, l.blocks.at(kHashes) + 1, 0xfffffff0u); },
         "runs past the end of the file"},
        {"block of no length", [](QByteArray& b, Layout const& l) { put32(b, l.blocks.at(kLanguageBlock) + 1, 0); },
         "no kind or no length"},
        {"block of no kind", [](QByteArray& b, Layout const& l) { b[l.blocks.at(kLanguageBlock)] = 0; },
         "no kind or no length"},
        {"two language blocks",
         [](QByteArray& b, Layout const&) { b.append(QByteArray::fromHex("a7000000026465")); }, "there twice"},
        {"message block missing", [](QByteArray& b, Layout const& l) { b[l.blocks.at(kMessages)] = char(0x70); },
         "message block is missing"},
        {"index missing", [](QByteArray& b, Layout const& l) { b[l.blocks.at(kHashes)] = char(0x70); },
         "message index is missing"},
        {"message offset past the message block",
         [](QByteArray& b, Layout const& l) { put32(b, l.Data(kHashes) + 4, 0x7fffffffu); },
         "message offset lies outside"},
        {"message offset at the block's end",
         [](QByteArray& b, Layout const& l) {
             put32(b, l.Data(kHashes) + 12, qFromBigEndian<quint32>(b.constData() + l.blocks.at(kMessages) + 1));
         },
         "message offset lies outside"},
        {"translation length past the block",
         [](QByteArray& b, Layout const& l) { put32(b, l.fields.at(kTranslation) + 1, 0xfffffff0u); },
         "message text runs past"},
        {"translation length negative as a signed number",
         [](QByteArray& b, Layout const& l) { put32(b, l.fields.at(kTranslation) + 1, 0x80000000u); },
         "message text runs past"},
        {"translation of an odd length",
         [](QByteArray& b, Layout const& l) { put32(b, l.fields.at(kTranslation) + 1, 3); }, "odd number of bytes"},
        {"source text length past the block",
         [](QByteArray& b, Layout const& l) { put32(b, l.fields.at(kSourceText) + 1, 100000); },
         "message text runs past"},
        {"context length past the block",
         [](QByteArray& b, Layout const& l) { put32(b, l.fields.at(kContextField) + 1, 0x00ffffffu); },
         "message text runs past"},
        {"comment length past the block",
         [](QByteArray& b, Layout const& l) { put32(b, l.fields.at(kComment) + 1, 0xffffffffu); },
         "message text runs past"},
        {"message field of unknown kind", [](QByteArray& b, Layout const& l) { b[l.fields.at(kComment)] = 2; },
         "unknown kind"},
        {"context table of no slots", [](QByteArray& b, Layout const& l) { put16(b, l.Data(kContexts), 0); },
         "no slots"},
        {"context table larger than its block",
         [](QByteArray& b, Layout const& l) { put16(b, l.Data(kContexts), 0xffff); }, "runs past its block"},
        {"context slot pointing past the block",
         [](QByteArray& b, Layout const& l) {
             int const slotCount = qFromBigEndian<quint16>(b.constData() + l.Data(kContexts));
             for (int slot = 0; slot < slotCount; ++slot)
                 put16(b, l.Data(kContexts) + 2 + 2 * slot, 0xfff0);
         },
         "context name lies outside"},
        {"context name length past the block",
         [](QByteArray& b, Layout const& l) {
             int const slotCount = qFromBigEndian<quint16>(b.constData() + l.Data(kContexts));
             int const names = l.Data(kContexts) + 2 + 2 * slotCount;
             for (int slot = 0; slot < slotCount; ++slot) {
                 int const offset = qFromBigEndian<quint16>(b.constData() + l.Data(kContexts) + 2 + 2 * slot);
                 if (offset)
                     b[names + 2 * offset] = char(0xff);
             }
         },
         "context name runs past"},
        {"plural rule of an unknown operator", [](QByteArray& b, Layout const& l) { b[l.Data(kNumerus)] = char(0x80); },
         "plural rules are malformed"},
        {"plural rule without its operand",
         [](QByteArray& b, Layout const& l) { b[l.Data(kNumerus)] = 0x04; }, "plural rules are malformed"},
        {"names other catalogues to load",
         [](QByteArray& b, Layout const&) {
             QByteArray names;
             QDataStream stream(&names, QIODevice::WriteOnly);
             stream << QString("../../elsewhere");
             b.append(char(0x96));
             b.append(QByteArray(4, '\0'));
             put32(b, b.size() - 4, quint32(names.size()));
             b.append(names);
         },
         "other catalogues"},
        {"larger than a catalogue may be",
         [](QByteArray& b, Layout const&) { b.append(QByteArray(int(kMaxCatalogueBytes), '\0')); }, "larger than 8 MB"},
    };
}

TEST(CatalogueCheck, TheCataloguesLreleaseWritesAreSound)
{
    for (char const* stem : {"de_1", "de_3", "de_3_contexts", "de_4", "de_future", "de_next", "en", "fr", "it",
                             "nocode", "noversion"}) {
        SCOPED_TRACE(stem);
        QByteArray const bytes = built_catalogue(stem);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(catalogue_fault(bytes), QString());
    }
}

TEST(CatalogueCheck, EachStructuralFieldCutOrCorruptedIsNamed)
{
    QByteArray const sound = built_catalogue("de_3_contexts");
    Layout const layout(sound);
    ASSERT_EQ(layout.blocks.size(), 5u);
    for (Damage const& damage : damages()) {
        SCOPED_TRACE(damage.what);
        QByteArray bytes = sound;
        damage.apply(bytes, layout);
        ASSERT_NE(bytes, sound);
        EXPECT_TRUE(catalogue_fault(bytes).contains(damage.fault)) << catalogue_fault(bytes).toStdString();
    }
}

TEST_F(CatalogueFolder, ADamagedCatalogueIsSetAsideOnceWithItsNameAndTheProgramStaysInEnglish)
{
    QByteArray const sound = CatalogueBytes("de_3_contexts");
    Layout const layout(sound);
    StoreLanguage("de");
    for (Damage const& damage : damages()) {
        SCOPED_TRACE(damage.what);
        QDir(Folder()).removeRecursively();
        Install({"it"});
        QByteArray bytes = sound;
        damage.apply(bytes, layout);
        write_file(Folder() + "/deutsch.lang", bytes);
        MessageCapture messages;
        {
            Language language;
            ASSERT_EQ(language.GetLanguages().size(), 2u);
            EXPECT_EQ(language.GetLanguages()[1].code, "it");
            EXPECT_EQ(language.GetCurrentIndex(), 0);
            QTranslator translator;
            EXPECT_FALSE(language.LoadTranslator(&translator, -1));
        }
        ASSERT_TRUE(messages.WaitFor(1));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Warning);
        QString const text = messages.Messages()[0].text;
        EXPECT_TRUE(text.contains("\"deutsch.lang\"")) << text.toStdString();
        EXPECT_TRUE(text.contains(damage.fault)) << text.toStdString();
        EXPECT_TRUE(text.contains("\"deutsch.lang.broken\"")) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Folder() + "/deutsch.lang"));
        EXPECT_EQ(read_file(Folder() + "/deutsch.lang.broken"), bytes);

        // Once: the next start neither reads nor reports it.
        Language again;
        EXPECT_EQ(again.GetLanguages().size(), 2u);
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.Messages().size(), 1u);
    }
}

TEST_F(CatalogueFolder, ASecondDamagedFileOfOneNameIsSetAsideBesideTheFirst)
{
    write_file(Folder() + "/de.lang.broken", "earlier");
    write_file(Folder() + "/de.lang", "not a catalogue");
    MessageCapture messages;
    Language language;
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_TRUE(messages.Messages()[0].text.contains("\"de.lang.broken-2\""));
    EXPECT_EQ(read_file(Folder() + "/de.lang.broken"), "earlier");
    EXPECT_EQ(read_file(Folder() + "/de.lang.broken-2"), "not a catalogue");
}

TEST_F(CatalogueFolder, ACatalogueDamagedAfterTheFolderWasReadIsNotLoaded)
{
    Install({"de_3"});
    StoreLanguage("de");
    Language language;
    ASSERT_EQ(language.GetCurrentLanguage().code, "de");
    QByteArray bytes = CatalogueBytes("de_3");
    Layout const layout(bytes);
    put32(bytes, layout.fields.at(kTranslation) + 1, 0xfffffff0u);
    write_file(Folder() + "/de_3.lang", bytes);
    QTranslator translator;
    EXPECT_FALSE(language.LoadTranslator(&translator, -1));
}

TEST_F(CatalogueFolder, ADamagedDownloadIsRefusedAndTheInstalledCatalogueStays)
{
    Install({"de_3"});
    Language language;
    QByteArray bytes = CatalogueBytes("de_4");
    Layout const layout(bytes);
    put32(bytes, layout.Data(kHashes) + 4, 0x7fffffffu);
    Language::LangHash const entry{"", "de_3.lang", "1.5.2.4", "de", ""};
    EXPECT_FALSE(language.InstallDownloaded(bytes, entry));
    EXPECT_EQ(read_file(Folder() + "/de_3.lang"), CatalogueBytes("de_3"));
    EXPECT_TRUE(language.GetUpdated().empty());
    EXPECT_TRUE(language.InstallDownloaded(CatalogueBytes("de_4"), entry));
}

} // namespace
