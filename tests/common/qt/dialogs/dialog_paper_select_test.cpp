#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>

#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/toolkit/spinbox.h"
#include "crafted_png.h"
#include "scoped_env.h"

namespace {

bool write_paper(QString const& path)
{
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, ((x + y) % 2) ? qRgb(255, 255, 255) : qRgb(60, 60, 60));
    return image.save(path, "PNG");
}

int darkest(QPixmap const& pixmap)
{
    QImage const image = pixmap.toImage();
    int low = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            low = std::min(low, qRed(image.pixel(x, y)));
    return low;
}

} // namespace

// A paper path comes with the artwork: anything but the program's own papers
// reached the picture loader.
TEST(PaperFile, OnlyTheProgramsPapersAreOpenedAnyOtherPathGivesTheDefaultPaper)
{
    QTemporaryDir data;
    QTemporaryDir outside;
    ScopedEnv const env("VELLORA_DATA_DIR", data.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(data.filePath("Papers")));
    QString const inside = data.filePath("Papers/rough.png");
    QString const elsewhere = outside.filePath("secret.png");
    ASSERT_TRUE(write_paper(inside));
    ASSERT_TRUE(write_paper(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, data.filePath("Papers/link.png")));
    QString const canonicalInside = QFileInfo(inside).canonicalFilePath();
    struct Case
    {
        QString file;
        QString resolved;
    };
    Case const cases[] = {
        {inside, canonicalInside},
        {data.filePath("Papers/../Papers/rough.png"), canonicalInside},
        {default_paper_file(), default_paper_file()},
        {elsewhere, default_paper_file()},
        {data.filePath("Papers/../../") + QFileInfo(outside.path()).fileName() + "/secret.png", default_paper_file()},
        {data.filePath("Papers/link.png"), default_paper_file()},
        {data.filePath("Papers/missing.png"), default_paper_file()},
        {":no/such/resource.png", default_paper_file()},
        {"", default_paper_file()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(resolve_paper_file(c.file), c.resolved) << c.file.toStdString();
}

TEST(PaperPreview, TheTextureShowsInTheColourAndItsStrengthDeepensIt)
{
    QSize const size(34, 24);
    QPixmap const flat = create_paper_preview(default_paper_file(), QColor(200, 100, 50), size, 0.0f, 0.0f);
    ASSERT_EQ(flat.size(), size);
    QImage const image = flat.toImage();
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(200, 100, 50));
    EXPECT_EQ(QColor(image.pixel(30, 20)), QColor(200, 100, 50));

    QTemporaryDir data;
    ScopedEnv const env("VELLORA_DATA_DIR", data.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(data.filePath("Papers")));
    QString const paper = data.filePath("Papers/checks.png");
    ASSERT_TRUE(write_paper(paper));
    int const weak = darkest(create_paper_preview(paper, Qt::white, size, 0.35f * 30.0f, 0.35f * 30.0f));
    int const strong = darkest(create_paper_preview(paper, Qt::white, size, 30.0f, 30.0f));
    EXPECT_LT(weak, 255);
    EXPECT_LT(strong, weak);
    EXPECT_TRUE(create_paper_preview(paper, Qt::white, QSize(0, 5), 1.0f, 1.0f).isNull());
}

TEST(PaperPreview, AHugePaperIsDecodedOnlyForThePreviewsCorner)
{
    // The layers panel draws a 34 x 24 preview at the start; a paper of
    // 8000 x 8000 was decoded whole for it. This one has pixel data for its
    // first rows alone: only a reader that stops there finds its texture.
    QTemporaryDir data;
    ScopedEnv const env("VELLORA_DATA_DIR", data.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(data.filePath("Papers")));
    QString const paper = data.filePath("Papers/huge.png");
    QFile file(paper);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png_cut_after_rows(8000, 8000, 32));
    file.close();
    QImage const preview = create_paper_preview(paper, Qt::white, QSize(34, 24), 100.0f, 0.0f).toImage();
    ASSERT_EQ(preview.size(), QSize(34, 24));
    EXPECT_EQ(qRed(preview.pixel(1, 0)), 255) << "white in the texture";
    EXPECT_LT(qRed(preview.pixel(0, 0)), 100) << "the texture's dark squares are missing";
    EXPECT_LT(qRed(preview.pixel(33, 23)), 100);
}

TEST(DialogPaperSelect, ShowsStrengthAndScaleInPercentAndGivesThemBack)
{
    DialogPaperSelect dialog;
    dialog.SetTextureStrength(0.35f);
    dialog.SetPaperScale(1.5f);
    dialog.SetPaperColor(QColor(10, 20, 30));
    dialog.SetPaperFile("/etc/hosts");
    EXPECT_EQ(dialog.mpSpinboxStrength->value(), 35);
    EXPECT_EQ(dialog.mpSpinboxScale->value(), 150);
    EXPECT_FLOAT_EQ(dialog.GetTextureStrength(), 0.35f);
    EXPECT_FLOAT_EQ(dialog.GetPaperScale(), 1.5f);
    EXPECT_EQ(dialog.GetPaperColor(), QColor(10, 20, 30));
    EXPECT_EQ(dialog.GetPaperFile(), default_paper_file());
    dialog.SetPaperColor(QColor());
    EXPECT_EQ(dialog.GetPaperColor(), QColor(Qt::white));

    NewArtworkPaper paper = dialog.GetPaper();
    paper.textureStrength = 0.8f;
    dialog.SetPaper(paper);
    EXPECT_FLOAT_EQ(dialog.GetPaper().textureStrength, 0.8f);
    EXPECT_EQ(dialog.mpLabelPreview->pixmap(Qt::ReturnByValue).size(), QSize(34, 24));
}

// The user's folder holds copies of the program's papers: each used to be
// listed twice, once from each folder.
TEST(DialogPaperSelect, EachPaperIsListedOnceTheUsersCopyFirst)
{
    QTemporaryDir data;
    QTemporaryDir resources;
    ScopedEnv const dataEnv("VELLORA_DATA_DIR", data.path().toUtf8());
    ScopedEnv const resourcesEnv("VELLORA_RESOURCES_DIR", resources.path().toUtf8());
    for (QTemporaryDir const* folder : {&data, &resources})
        ASSERT_TRUE(QDir().mkpath(folder->filePath("Papers")));
    for (char const* name : {"paper_1.png", "paper_2.png", "rough.png"})
        ASSERT_TRUE(write_paper(data.filePath(QString("Papers/") + name)));
    for (char const* name : {"paper_1.png", "paper_2.png", "smooth.png"})
        ASSERT_TRUE(write_paper(resources.filePath(QString("Papers/") + name)));

    DialogPaperSelect dialog;
    QStringList names;
    for (int i = 0; i < dialog.mpComboPaper->count(); ++i)
        names << dialog.mpComboPaper->itemText(i);
    EXPECT_EQ(names, (QStringList{"Default", "paper_1", "paper_2", "rough", "smooth"}));
    int const copy = dialog.mpComboPaper->findText("paper_2");
    EXPECT_EQ(dialog.mpComboPaper->itemData(copy).toString(),
              QFileInfo(data.filePath("Papers/paper_2.png")).canonicalFilePath());
}
