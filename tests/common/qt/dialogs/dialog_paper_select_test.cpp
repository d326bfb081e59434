#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QSlider>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>


#include "common/core/messages.h"
#include "common/palettes/colors_model.h"
#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/dialogs/dialog_question.h"
#include "dialog_answers.h"
#include "common/qt/dialogs/paper_list_model.h"
#include "common/qt/toolkit/list_view_drop_sort.h"
#include "settings/settings.h"
#include "test_support.h"
#include "unprivileged_scope.h"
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

bool write_flat_png(QString const& path, QRgb color)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path, "PNG");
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

TEST(PaperPreview, EachChannelIsTheColourPlusTheTexturesBrightnessTimesContrastLessTheOffset)
{
    QTemporaryDir data;
    ScopedEnv const env("VELLORA_DATA_DIR", data.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(data.filePath("Papers")));
    ASSERT_TRUE(write_flat_png(data.filePath("Papers/white.png"), qRgb(255, 255, 255)));
    ASSERT_TRUE(write_flat_png(data.filePath("Papers/black.png"), qRgb(0, 0, 0)));
    struct Case
    {
        char const* file;
        QColor color;
        float contrast;
        float offset;
        QColor expected;
    };
    Case const cases[] = {
        {"white.png", QColor(100, 100, 100), 30, 30, QColor(100, 100, 100)},
        {"black.png", QColor(100, 100, 100), 30, 30, QColor(70, 70, 70)},
        {"black.png", QColor(10, 200, 250), 0, 30, QColor(0, 170, 220)},
        {"white.png", QColor(250, 100, 0), 60, 0, QColor(255, 160, 60)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        QImage const image = DialogPaperSelect::CreatePaperPreview(data.filePath(QString("Papers/") + c.file), c.color,
                                                                   QSize(8, 5), c.contrast, c.offset)
                                 .toImage();
        ASSERT_EQ(image.size(), QSize(8, 5));
        for (QPoint p : {QPoint(0, 0), QPoint(7, 4)}) {
            EXPECT_EQ(QColor(image.pixel(p)), c.expected);
            EXPECT_EQ(qAlpha(image.pixel(p)), 255);
        }
    }
    EXPECT_TRUE(DialogPaperSelect::CreatePaperPreview(data.filePath("Papers/white.png"), Qt::white, QSize(0, 5), 1, 1)
                    .isNull());
}

TEST(PaperPreview, AHugePaperIsDecodedOnlyForThePreviewsCorner)
{
    // The layers panel draws a preview at the start; a paper of 8000 x 8000
    // was decoded whole for it. This one has pixel data for its first rows
    // alone: only a reader that stops there finds its texture.
    QTemporaryDir data;
    ScopedEnv const env("VELLORA_DATA_DIR", data.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(data.filePath("Papers")));
    QString const paper = data.filePath("Papers/huge.png");
    QFile file(paper);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png_cut_after_rows(8000, 8000, 32));
    file.close();
    QImage const preview =
        DialogPaperSelect::CreatePaperPreview(paper, Qt::white, QSize(34, 24), 765.0f, 765.0f).toImage();
    ASSERT_EQ(preview.size(), QSize(34, 24));
    EXPECT_EQ(qRed(preview.pixel(1, 0)), 255) << "white in the texture";
    EXPECT_LT(qRed(preview.pixel(0, 0)), 100) << "the texture's dark squares are missing";
    EXPECT_LT(qRed(preview.pixel(33, 23)), 100);
}

namespace {

// A data folder with a few papers and colours, and the answer to every
// question the dialog asks.
struct PaperDialogRig : DialogAnswers
{
    PaperDialogRig() : env("VELLORA_DATA_DIR", data.path().toUtf8())
    {
        QDir().mkpath(data.filePath("Papers"));
        QDir().mkpath(data.filePath("Colors"));
        Settings().remove("papers");
    }
    QString Paper(QString const& name) const { return data.filePath("Papers/" + name); }

    QTemporaryDir data;
    QTemporaryDir outside;
    ScopedEnv env;
};

// Shows the dialog, runs the check while it is up, and cancels it.
void while_shown(DialogPaperSelect& dialog, std::function<void()> const& check)
{
    QTimer::singleShot(0, &dialog, [&] {
        check();
        dialog.reject();
    });
    dialog.exec();
}

} // namespace

TEST(DialogPaperSelect, PresetValuesShowInPercentAndComeBackAsFractions)
{
    PaperDialogRig rig;
    DialogPaperSelect dialog;
    EXPECT_EQ(dialog.windowTitle(), "Select Canvas");
    struct Case
    {
        float scale;
        int spin;
        int slider;
    };
    Case const cases[] = {{0.52f, 52, 10}, {1.0f, 100, 20}, {2.5f, 250, 50}, {10.0f, 400, 80}, {0.1f, 50, 10}};
    for (Case const& c : cases) {
        dialog.SetTextureScale(c.scale);
        EXPECT_EQ(dialog.mpSpinboxPaperScale->value(), c.spin) << c.scale;
        EXPECT_EQ(dialog.mpSliderPaperScale->value(), c.slider) << c.scale;
        EXPECT_FLOAT_EQ(dialog.GetTextureScale(), c.spin * 0.01f);
    }
    dialog.mpSliderPaperScale->setValue(30);
    EXPECT_EQ(dialog.mpSpinboxPaperScale->value(), 150);
    dialog.SetTextureVisibility(0.355f);
    EXPECT_EQ(dialog.mpSpinboxTextureStrength->value(), 36);
    EXPECT_EQ(dialog.mpSliderTextureStrength->value(), 36);
    EXPECT_FLOAT_EQ(dialog.GetTextureVisibility(), 0.36f);
    EXPECT_EQ(dialog.GetSelectedColor(), QColor(255, 255, 255, 255)) << "no colour selected";
    EXPECT_EQ(dialog.GetSelectedTexturePath(), QString()) << "no texture before it is shown";
}

TEST(DialogPaperSelect, ShowingSelectsTheGivenTextureElseTheDefaultElseTheFirst)
{
    PaperDialogRig rig;
    for (char const* name : {"a.png", "paper_1.png", "z.png"})
        ASSERT_TRUE(write_flat_png(rig.Paper(name), qRgb(200, 200, 200)));
    DialogPaperSelect dialog;
    struct Case
    {
        QString preset;
        bool removeDefault;
        QString selected;
    };
    Case const cases[] = {
        {rig.Paper("z.png"), false, rig.Paper("z.png")},
        {"/elsewhere/z.png", false, rig.Paper("paper_1.png")},
        {"/elsewhere/z.png", true, rig.Paper("a.png")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.preset.toStdString());
        if (c.removeDefault)
            QFile::remove(rig.Paper("paper_1.png"));
        dialog.SetTexturePath(c.preset);
        QString selected;
        while_shown(dialog, [&] { selected = dialog.GetSelectedTexturePath(); });
        EXPECT_EQ(selected, QFileInfo(c.selected).absoluteFilePath());
    }
}

TEST(DialogPaperSelect, TexturesAddedOrRemovedStaySoAndTheOrderIsSavedOnHiding)
{
    PaperDialogRig rig;
    ASSERT_TRUE(write_flat_png(rig.Paper("paper_1.png"), qRgb(200, 200, 200)));
    ASSERT_TRUE(write_flat_png(rig.outside.filePath("wood.png"), qRgb(150, 120, 90)));
    write_file(rig.outside.filePath("notes.png"), "not a picture");
    DialogPaperSelect dialog;
    while_shown(dialog, [&] {
        dialog.AddTextures({rig.outside.filePath("wood.png"), rig.outside.filePath("wood.png")});
        EXPECT_EQ(dialog.GetSelectedTexturePath(), QFileInfo(rig.Paper("wood (2).png")).absoluteFilePath());
        dialog.AddTextures({rig.outside.filePath("wood.png"), rig.outside.filePath("notes.png")});
        EXPECT_EQ(dialog.GetSelectedTexturePath(), QString()) << "the last file failed";
        EXPECT_EQ(rig.messages.size(), 1);
    });
    EXPECT_TRUE(QFileInfo::exists(rig.Paper("wood.png")));
    EXPECT_TRUE(QFileInfo::exists(rig.Paper("wood (2).png")));
    EXPECT_TRUE(QFileInfo::exists(rig.Paper("wood (3).png")));
    EXPECT_FALSE(QFileInfo::exists(rig.Paper("notes.png")));
    Settings settings;
    settings.BeginGroup("papers");
    EXPECT_EQ(settings.GetValue("current_papers").toStringList(),
              (QStringList{"wood (3).png", "wood (2).png", "wood.png", "paper_1.png"}));
    settings.endGroup();

    // The removal asks; cancelling the dialog afterwards keeps it removed.
    dialog.SetTexturePath(rig.Paper("wood.png"));
    rig.answer = DialogQuestion::Cancel;
    while_shown(dialog, [&] { QMetaObject::invokeMethod(&dialog, "on_buttonRemoveTexture_clicked"); });
    EXPECT_TRUE(QFileInfo::exists(rig.Paper("wood.png")));
    rig.answer = DialogQuestion::Yes;
    while_shown(dialog, [&] { QMetaObject::invokeMethod(&dialog, "on_buttonRemoveTexture_clicked"); });
    EXPECT_FALSE(QFileInfo::exists(rig.Paper("wood.png")));
    ASSERT_EQ(rig.questions.size(), 2);
    EXPECT_EQ(rig.questions[1], "Remove existing canvas texture|Do you want to remove canvas texture 'wood'?");
}

TEST(DialogPaperSelect, SelectColorMakesTheLastEqualRowCurrentAndRemovalAsksByName)
{
    PaperDialogRig rig;
    write_file(rig.data.filePath("Colors/paper.colors"), "#102030\tdark\n#f0e0d0\tlight\n");
    DialogPaperSelect dialog;
    dialog.SelectColor(QColor(0xf0, 0xe0, 0xd0));
    EXPECT_EQ(dialog.GetSelectedColor(), QColor(0xf0, 0xe0, 0xd0));
    dialog.SelectColor(QColor(1, 2, 3));
    EXPECT_EQ(dialog.GetSelectedColor(), QColor(0xf0, 0xe0, 0xd0)) << "no equal colour changes nothing";
    QMetaObject::invokeMethod(&dialog, "on_buttonRemoveColor_clicked");
    ASSERT_EQ(rig.questions.size(), 1);
    EXPECT_EQ(rig.questions[0], "Remove existing canvas color|Do you want to remove canvas color '#f0e0d0'?");
    EXPECT_EQ(dialog.mpColorsModel->rowCount(), 1);
}

// An existing colours file that could not be read was replaced, when the
// dialog went, by the random colours shown in its place.
TEST(DialogPaperSelect, PaperColoursAreWrittenBackOnlyWhenTheyWereReadOrEdited)
{
    struct Case
    {
        char const* name;
        bool unreadable;
        bool edit;
        bool rewritten;
    };
    Case const cases[] = {
        {"read, untouched", false, false, false},
        {"read and edited", false, true, true},
        {"unreadable, edited", true, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PaperDialogRig rig;
        QString const path = rig.data.filePath("Colors/paper.colors");
        QByteArray const original = "#102030\tdark\n";
        write_file(path, original);
        if (c.unreadable)
            QFile::setPermissions(path, QFile::Permissions());
        {
            UnprivilegedScope const unprivileged(rig.data.path());
            DialogPaperSelect dialog;
            EXPECT_EQ(dialog.mpColorsModel->rowCount(), c.unreadable ? 100 : 1);
            if (c.edit)
                dialog.mpColorsModel->AddColor(QColor(1, 2, 3));
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(read_file(path) != original, c.rewritten);
    }
}

// The same where permissions do not hold: a folder in the file's place can
// be read by no one, and no write-back is tried for it.
TEST(DialogPaperSelect, AColoursFileThatCannotBeReadIsNotWrittenOver)
{
    PaperDialogRig rig;
    QString const path = rig.data.filePath("Colors/paper.colors");
    ASSERT_TRUE(QDir().mkpath(path));
    {
        DialogPaperSelect dialog;
        EXPECT_EQ(dialog.mpColorsModel->rowCount(), 100);
        dialog.mpColorsModel->AddColor(QColor(1, 2, 3));
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.join("\n").toStdString();
}
