#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "common/core/gradient.h"
#include "common/core/metadata_handler.h"
#include "test_support.h"

namespace {

QImage test_picture()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(30 * x, 40 * y, 200, 255));
    }
    return image;
}

QByteArray encoded(QImage const& image, char const* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (24 - 8 * i));
    return out;
}

// A whole chunk of the given type and data, with its CRC.
QByteArray chunk(QByteArray const& type, QByteArray const& data)
{
    QByteArray const body = type + data;
    return be32(quint32(data.size())) + body
        + be32(MetadataHandler::Crc32(reinterpret_cast<unsigned char const*>(body.constData()), std::size_t(body.size())));
}

// The type of each chunk from the signature on, up to IEND.
QStringList chunk_types(QByteArray const& png)
{
    QStringList types;
    int pos = 8;
    while (pos + 12 <= png.size()) {
        quint32 const length = quint32(uchar(png[pos])) << 24 | quint32(uchar(png[pos + 1])) << 16
            | quint32(uchar(png[pos + 2])) << 8 | quint32(uchar(png[pos + 3]));
        QString const type = QString::fromLatin1(png.mid(pos + 4, 4));
        types << type;
        if (type == "IEND")
            break;
        pos += 12 + int(length);
    }
    return types;
}

// Runs one handler operation on a stream over the file.
bool on_stream(QString const& path, char const* mode, std::function<bool (std::FILE*)> const& operation)
{
    std::FILE* stream = std::fopen(QFile::encodeName(path).constData(), mode);
    if (!stream) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return false;
    }
    bool const result = operation(stream);
    EXPECT_EQ(std::fclose(stream), 0);
    return result;
}

bool write_text(QString const& path, char const* text, MetadataHandler& handler)
{
    return on_stream(path, "r+b", [&](std::FILE* s) { return handler.Write(s, text); });
}

bool read_text(QString const& path, MetadataHandler& handler)
{
    return on_stream(path, "rb", [&](std::FILE* s) { return handler.Read(s); });
}

// Whether pngcheck accepts the file; skips the check where it is not installed.
void expect_pngcheck_accepts(QString const& path)
{
    QString const pngcheck = QStandardPaths::findExecutable("pngcheck");
    if (pngcheck.isEmpty())
        return;
    QProcess process;
    process.start(pngcheck, {"-q", path});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
}

} // namespace

TEST(MetadataHandler, TextGoesIntoAChunkBeforeIendAndReadsBack)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("p.png");
    QByteArray const original = encoded(test_picture(), "PNG");
    write_file(path, original);

    MetadataHandler handler;
    ASSERT_TRUE(write_text(path, "abc", handler));
    QByteArray const written = read_file(path);
    // The 23 bytes of the chunk, right before the 12 bytes of IEND.
    ASSERT_EQ(written.size(), original.size() + 23);
    QByteArray const expected = QByteArray::fromHex("0000000B") + "tEXtComment" + QByteArray(1, '\0') + "abc"
        + QByteArray::fromHex("4EEF5B1E");
    EXPECT_EQ(written.mid(original.size() - 12, 23).toHex(), expected.toHex());
    EXPECT_EQ(written.left(original.size() - 12), original.left(original.size() - 12));
    EXPECT_EQ(written.right(12), original.right(12));

    QImage const decoded(path);
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), test_picture());
    EXPECT_EQ(decoded.text("Comment"), "abc");
    expect_pngcheck_accepts(path);

    MetadataHandler reader;
    ASSERT_TRUE(read_text(path, reader));
    EXPECT_EQ(reader.GetText(), "abc");
    EXPECT_TRUE(reader.GetError().empty());
    EXPECT_TRUE(on_stream(path, "rb", [&](std::FILE* s) { return reader.HasComment(s); }));
}

TEST(MetadataHandler, TextsOfEveryLengthKeepTheirFullChunkLength)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("p.png");
    // 247 fills the one length byte older files used; longer texts need the
    // other three, which are written and read too.
    for (int length : {0, 1, 247, 248, 300, 4000}) {
        write_file(path, encoded(test_picture(), "PNG"));
        std::string const text(std::size_t(length), 'x');
        MetadataHandler handler;
        ASSERT_TRUE(write_text(path, text.c_str(), handler)) << length;
        MetadataHandler reader;
        ASSERT_TRUE(read_text(path, reader)) << length;
        EXPECT_EQ(reader.GetText(), text);
        EXPECT_EQ(QImage(path).text("Comment").size(), length);
        expect_pngcheck_accepts(path);
    }
    // The empty text: a chunk of length 8 with its CRC.
    write_file(path, encoded(test_picture(), "PNG"));
    MetadataHandler handler;
    ASSERT_TRUE(write_text(path, "", handler));
    EXPECT_TRUE(read_file(path).contains(QByteArray::fromHex("00000008") + "tEXtComment" + QByteArray(1, '\0')
                                         + QByteArray::fromHex("F6CC96BF")));
}

TEST(MetadataHandler, ShorterReplacementLeavesNoStaleBytesBehindIend)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("p.png");
    QByteArray const original = encoded(test_picture(), "PNG");
    write_file(path, original);
    MetadataHandler handler;
    ASSERT_TRUE(write_text(path, "a rather long first text", handler));
    ASSERT_TRUE(write_text(path, "short", handler));
    QByteArray const written = read_file(path);
    EXPECT_EQ(written.size(), original.size() + 20 + 5);
    EXPECT_TRUE(written.endsWith(original.right(12)));
    EXPECT_EQ(written.count("tEXtComment"), 1);
    MetadataHandler reader;
    ASSERT_TRUE(read_text(path, reader));
    EXPECT_EQ(reader.GetText(), "short");
}

TEST(MetadataHandler, ReplacingAChunkBeforeTheImageDataKeepsThePicture)
{
    // Other tools put text chunks before IDAT; the replacement stays in that
    // place and every image chunk stays.
    QByteArray const plain = encoded(test_picture(), "PNG");
    int const afterHeader = 8 + 25;
    QByteArray png = plain.left(afterHeader) + chunk("tEXt", QByteArray("Comment") + '\0' + "old")
        + plain.mid(afterHeader, plain.size() - afterHeader - 12) + chunk("tEXt", QByteArray("Comment") + '\0' + "second")
        + plain.right(12);
    QTemporaryDir dir;
    QString const path = dir.filePath("p.png");
    write_file(path, png);

    MetadataHandler reader;
    ASSERT_TRUE(read_text(path, reader));
    EXPECT_EQ(reader.GetText(), "old");

    MetadataHandler handler;
    ASSERT_TRUE(write_text(path, "new", handler));
    QByteArray const written = read_file(path);
    QStringList types = chunk_types(written);
    EXPECT_EQ(types.indexOf("tEXt"), 1);
    EXPECT_EQ(types.count("tEXt"), 1);
    EXPECT_EQ(types.last(), "IEND");
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), test_picture());
    ASSERT_TRUE(read_text(path, reader));
    EXPECT_EQ(reader.GetText(), "new");
    expect_pngcheck_accepts(path);
}

TEST(MetadataHandler, ShippedGradientFilesStillRead)
{
    QString const resources = qEnvironmentVariable("VELLORA_RESOURCES_DIR");
    ASSERT_FALSE(resources.isEmpty());
    QStringList const files = QDir(resources + "/Gradients").entryList({"*.png"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (QString const& name : files) {
        QString const path = resources + "/Gradients/" + name;
        MetadataHandler reader;
        ASSERT_TRUE(read_text(path, reader)) << name.toStdString();
        EXPECT_EQ(reader.GetText().rfind("V|150|G|", 0), 0u);
        Gradient gradient;
        EXPECT_TRUE(gradient.ReadFromPngMetadata(path)) << name.toStdString();
    }
}

TEST(MetadataHandler, HostileFilesAreRefusedAndLeftUntouched)
{
    QByteArray const good = encoded(test_picture(), "PNG");
    QByteArray withText = good;
    withText.insert(good.size() - 12, chunk("tEXt", QByteArray("Comment") + '\0' + "record"));
    int const textAt = good.size() - 12;
    QByteArray pastEnd = withText;
    pastEnd.replace(textAt, 4, be32(0x7FFFFFF0u));
    QByteArray lengthAboveLimit = withText;
    lengthAboveLimit.replace(textAt, 4, be32(0xFFFFFFF0u));
    QByteArray noIend = withText.left(withText.size() - 12);
    QByteArray commentInsideData = good;
    commentInsideData.replace(good.indexOf("IDAT") + 8, 12, QByteArray("tEXtComment") + '\0');
    QByteArray commentAtStart = QByteArray("tEXtComment") + '\0' + good.mid(12);
    QByteArray shortKeyword = good;
    shortKeyword.insert(good.size() - 12, chunk("tEXt", "Comm"));
    QByteArray tooLongText = good;
    tooLongText.insert(good.size() - 12,
                       chunk("tEXt", QByteArray("Comment") + '\0'
                                         + QByteArray(int(MetadataHandler::kMaxTextLength) + 1, 'x')));

    struct Case
    {
        char const* name;
        QByteArray content;
        bool writable; // a whole PNG that only lacks a record
    };
    std::vector<Case> const cases = {
        {"empty file", QByteArray(), false},
        {"not a PNG", "plain text, not a picture\n", false},
        {"signature only", good.left(8), false},
        {"cut inside a chunk", withText.left(textAt + 10), false},
        {"cut inside the image data", good.left(good.indexOf("IDAT") + 20), false},
        {"length past the end", pastEnd, false},
        {"length above the PNG limit", lengthAboveLimit, false},
        {"no IEND", noIend, false},
        {"comment bytes inside the image data", commentInsideData, true},
        {"comment bytes at offset 0", commentAtStart, false},
        {"keyword cut short", shortKeyword, true},
        {"oversized text", tooLongText, true},
    };
    QTemporaryDir dir;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const path = dir.filePath("bad.png");
        write_file(path, c.content);
        MetadataHandler reader;
        write_file(dir.filePath("good.png"), withText);
        ASSERT_TRUE(read_text(dir.filePath("good.png"), reader));
        EXPECT_FALSE(read_text(path, reader));
        EXPECT_FALSE(reader.GetError().empty());
        // A failed read keeps the text of the last good one.
        EXPECT_EQ(reader.GetText(), "record");
        EXPECT_FALSE(on_stream(path, "rb", [&](std::FILE* s) { return reader.HasComment(s); }));

        MetadataHandler writer;
        EXPECT_EQ(write_text(path, "new", writer), c.writable);
        if (!c.writable) {
            EXPECT_FALSE(writer.GetError().empty());
            EXPECT_EQ(read_file(path), c.content);
        }
    }
}

TEST(MetadataHandler, OversizedFileIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("huge.png");
    write_file(path, encoded(test_picture(), "PNG"));
    {
        // Sparse: no disk space is used for the hole.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(MetadataHandler::kMaxFileSize + 1));
    }
    MetadataHandler handler;
    EXPECT_FALSE(read_text(path, handler));
    EXPECT_EQ(handler.GetError(), "The file is too large.");
    EXPECT_FALSE(write_text(path, "x", handler));
    EXPECT_EQ(QFileInfo(path).size(), MetadataHandler::kMaxFileSize + 1);
}

TEST(MetadataHandler, GetFileLengthKeepsThePosition)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("f.bin");
    write_file(path, QByteArray(100, 'x'));
    on_stream(path, "rb", [](std::FILE* s) {
        EXPECT_EQ(std::fseek(s, 37, SEEK_SET), 0);
        EXPECT_EQ(MetadataHandler::GetFileLength(s), 100);
        EXPECT_EQ(std::ftell(s), 37);
        return true;
    });
}

TEST(MetadataHandler, JpegCommentIsReadWrittenAndReplaced)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("p.jpg");
    QByteArray const original = encoded(test_picture(), "JPG");
    ASSERT_TRUE(original.startsWith(QByteArray::fromHex("FFD8FFE00010")));
    write_file(path, original);

    MetadataHandler handler;
    ASSERT_TRUE(on_stream(path, "rb", [&](std::FILE* s) { return handler.ReadJpegComment(s); }));
    EXPECT_EQ(handler.GetText(), "");

    ASSERT_TRUE(on_stream(path, "r+b", [&](std::FILE* s) { return handler.WriteJpegComment(s, "a longer comment"); }));
    ASSERT_TRUE(on_stream(path, "r+b", [&](std::FILE* s) { return handler.WriteJpegComment(s, "short"); }));
    QByteArray const written = read_file(path);
    // Replaced, not added, and cut to its new length.
    EXPECT_EQ(written.size(), original.size() + 4 + 5);
    EXPECT_EQ(written.mid(20, 9), QByteArray::fromHex("FFFE0007") + "short");
    EXPECT_FALSE(QImage(path).isNull());
    MetadataHandler reader;
    ASSERT_TRUE(on_stream(path, "rb", [&](std::FILE* s) { return reader.ReadJpegComment(s); }));
    EXPECT_EQ(reader.GetText(), "short");

    // A segment length past the end, and a file that is no JPEG, are refused untouched.
    QByteArray cut = written.left(26);
    write_file(path, cut);
    EXPECT_FALSE(on_stream(path, "rb", [&](std::FILE* s) { return reader.ReadJpegComment(s); }));
    EXPECT_FALSE(on_stream(path, "r+b", [&](std::FILE* s) { return reader.WriteJpegComment(s, "x"); }));
    EXPECT_EQ(read_file(path), cut);
    write_file(path, encoded(test_picture(), "PNG"));
    EXPECT_FALSE(on_stream(path, "rb", [&](std::FILE* s) { return reader.ReadJpegComment(s); }));
    EXPECT_EQ(reader.GetText(), "short");
}

namespace {

unsigned char const* bytes_of(QByteArray const& data)
{
    return reinterpret_cast<unsigned char const*>(data.constData());
}

// A zlib stream of the text (qCompress puts the length in front of one).
QByteArray zlib(QByteArray const& text)
{
    return qCompress(text).mid(4);
}

// The picture with the given chunks put right before its IEND.
QByteArray with_chunks(QByteArray const& chunks)
{
    QByteArray png = encoded(test_picture(), "PNG");
    png.insert(png.size() - 12, chunks);
    return png;
}

MetadataHandler::Texts read_texts(QByteArray const& png, bool* ok = nullptr)
{
    MetadataHandler handler;
    MetadataHandler::Texts texts;
    bool const read = handler.ReadTexts(bytes_of(png), std::size_t(png.size()), texts);
    if (ok)
        *ok = read;
    else
        EXPECT_TRUE(read) << handler.GetError();
    return texts;
}

} // namespace

TEST(MetadataHandlerTexts, WrittenTextsReadBackInTheKindTheirCharactersNeed)
{
    struct Case
    {
        std::string text;
        char const* type;
    };
    std::vector<Case> const cases = {
        {"Reds", "tEXt"},
        {"#ff0000\n#00ff00\n", "tEXt"},
        {"caf\xc3\xa9", "tEXt"},                      // Latin-1 é
        {"#ff0000\tRed\n", "iTXt"},                    // a tab
        {"\xe8\x89\xb2 \xe2\x82\xac", "iTXt"},          // beyond Latin-1
        {"", "tEXt"},
    };
    for (auto const& c : cases) {
        QByteArray const png = encoded(test_picture(), "PNG");
        MetadataHandler handler;
        std::vector<unsigned char> out;
        ASSERT_TRUE(handler.WriteTexts(bytes_of(png), std::size_t(png.size()), {{"Colors", c.text}, {"Name", "N"}}, out))
            << handler.GetError();
        QByteArray const written(reinterpret_cast<char const*>(out.data()), int(out.size()));
        QStringList const types = chunk_types(written);
        EXPECT_EQ(types.last(), "IEND");
        EXPECT_TRUE(types.contains(c.type)) << c.text;
        MetadataHandler::Texts const texts = read_texts(written);
        ASSERT_EQ(texts.size(), 2u) << c.text;
        EXPECT_EQ(texts.at("Colors"), c.text);
        EXPECT_EQ(texts.at("Name"), "N");
        // The picture itself is untouched.
        EXPECT_EQ(QImage::fromData(written, "PNG").convertToFormat(QImage::Format_ARGB32), test_picture());
    }
}

TEST(MetadataHandlerTexts, RewritingReplacesTheTextsOfTheSameKeys)
{
    QByteArray const png = with_chunks(chunk("tEXt", QByteArray("Name\0Old", 8)) + chunk("tEXt", QByteArray("Other\0Kept", 10))
                                       + chunk("zTXt", QByteArray("Name\0\0", 6) + zlib("Older")));
    MetadataHandler handler;
    std::vector<unsigned char> out;
    ASSERT_TRUE(handler.WriteTexts(bytes_of(png), std::size_t(png.size()), {{"Name", "New"}}, out));
    QByteArray const written(reinterpret_cast<char const*>(out.data()), int(out.size()));
    MetadataHandler::Texts const texts = read_texts(written);
    EXPECT_EQ(texts.at("Name"), "New");
    EXPECT_EQ(texts.at("Other"), "Kept");
    EXPECT_EQ(written.count("Name"), 1);
}

TEST(MetadataHandlerTexts, EveryKindOfTextChunkIsRead)
{
    struct Case
    {
        char const* what;
        QByteArray chunks;
        std::string text;
    };
    std::vector<Case> const cases = {
        {"tEXt, Latin-1", chunk("tEXt", QByteArray("Name\0caf\xe9", 9)), "caf\xc3\xa9"},
        {"zTXt", chunk("zTXt", QByteArray("Name\0\0", 6) + zlib("packed text")), "packed text"},
        {"iTXt", chunk("iTXt", QByteArray("Name\0\0\0en\0Nom\0", 14) + "\xe2\x82\xac"), "\xe2\x82\xac"},
        {"compressed iTXt", chunk("iTXt", QByteArray("Name\0\1\0\0\0", 9) + zlib("#ff0000\tRed\n")), "#ff0000\tRed\n"},
        {"a stray zero ends the text", chunk("tEXt", QByteArray("Name\0ab\0cd", 10)), "ab"},
        // The first readable one of a key counts.
        {"first of two", chunk("tEXt", QByteArray("Name\0one", 8)) + chunk("tEXt", QByteArray("Name\0two", 8)), "one"},
        {"a damaged one is passed over",
         [] {
             QByteArray bad = chunk("tEXt", QByteArray("Name\0bad", 8));
             bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
             return bad + chunk("tEXt", QByteArray("Name\0good", 9));
         }(),
         "good"},
    };
    for (auto const& c : cases) {
        MetadataHandler::Texts const texts = read_texts(with_chunks(c.chunks));
        ASSERT_TRUE(texts.count("Name")) << c.what;
        EXPECT_EQ(texts.at("Name"), c.text) << c.what;
    }
}

TEST(MetadataHandlerTexts, HostileTextChunksArePassedOver)
{
    QByteArray bomb(int(MetadataHandler::kMaxTextLength) + 1, 'a');
    struct Case
    {
        char const* what;
        QByteArray chunks;
    };
    std::vector<Case> const cases = {
        {"no keyword separator", chunk("tEXt", "Name")},
        {"empty keyword", chunk("tEXt", QByteArray("\0text", 5))},
        {"keyword too long", chunk("tEXt", QByteArray(80, 'k') + QByteArray("\0t", 2))},
        {"inflates beyond the limit", chunk("zTXt", QByteArray("Name\0\0", 6) + zlib(bomb))},
        {"text beyond the limit", chunk("tEXt", QByteArray("Name\0", 5) + bomb)},
        {"damaged stream", chunk("zTXt", QByteArray("Name\0\0", 6) + zlib("packed text").left(6))},
        {"unknown compression method", chunk("zTXt", QByteArray("Name\0\1", 6) + zlib("x"))},
        {"iTXt without its fields", chunk("iTXt", QByteArray("Name\0\0\0", 7))},
        {"iTXt with an unknown flag", chunk("iTXt", QByteArray("Name\0\2\0\0\0x", 10))},
    };
    for (auto const& c : cases) {
        bool ok = false;
        MetadataHandler::Texts const texts = read_texts(with_chunks(c.chunks), &ok);
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(texts.count("Name"), 0u) << c.what;
    }
    // A file cut inside a chunk is refused as a whole.
    QByteArray cut = with_chunks(chunk("tEXt", QByteArray("Name\0text", 9)));
    cut.chop(20);
    bool ok = true;
    read_texts(cut, &ok);
    EXPECT_FALSE(ok);
}

TEST(MetadataHandlerTexts, BadKeywordsAndLongTextsAreNotWritten)
{
    QByteArray const png = encoded(test_picture(), "PNG");
    std::vector<MetadataHandler::Texts> const refused = {
        {{"", "x"}},
        {{" Name", "x"}},
        {{"Two  spaces", "x"}},
        {{std::string(80, 'k'), "x"}},
        {{"Tab\tkey", "x"}},
        {{"Name", std::string(MetadataHandler::kMaxTextLength + 1, 'a')}},
    };
    for (auto const& texts : refused) {
        MetadataHandler handler;
        std::vector<unsigned char> out = {1, 2, 3};
        EXPECT_FALSE(handler.WriteTexts(bytes_of(png), std::size_t(png.size()), texts, out)) << texts.begin()->first;
        EXPECT_FALSE(handler.GetError().empty());
        EXPECT_EQ(out.size(), 3u);
    }
}

TEST(MetadataHandlerTexts, QtWrittenTextsAreRead)
{
    // Qt's writer picks compressed chunks for long texts and iTXt for a tab.
    QString const colours = QString("#ff0000\tRed\n").repeated(20);
    QImage image = test_picture();
    image.setText("Name", "Reds");
    image.setText("Colors", colours);
    MetadataHandler::Texts const texts = read_texts(encoded(image, "PNG"));
    EXPECT_EQ(texts.at("Name"), "Reds");
    EXPECT_EQ(QString::fromStdString(texts.at("Colors")), colours);
}
