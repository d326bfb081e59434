#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>


#include "common/core/messages.h"
#include "common/qt/dialogs/dialog_new_artwork.h"
#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/dialogs/paper_presets.h"
#include "dialog_answers.h"
#include "common/qt/toolkit/list_widget.h"
#include "scoped_env.h"
#include "test_support.h"
#include "common/qt/toolkit/spinbox.h"
#include "settings/settings.h"

namespace {

void store_new_artwork(float width, float height, int dpi, int units)
{
    Settings settings;
    settings.remove("new");
    settings.BeginGroup("new");
    settings.setValue("canvas_width", width);
    settings.setValue("canvas_height", height);
    settings.setValue("dpi", dpi);
    settings.setValue("units", units);
    settings.endGroup();
}

QStringList labels(DialogNewArtworkBase const& dialog)
{
    return {dialog.mpLabelSizeInfoPx->text(), dialog.mpLabelSizeInfoCm->text(), dialog.mpLabelSizeInfoInch->text()};
}

} // namespace

TEST(DialogNewArtwork, ShowsTheSizeInAllThreeUnitsAndKeepsThePixelSizeUnrounded)
{
    store_new_artwork(1280, 900, 72, 0);
    DialogNewArtwork dialog(nullptr);
    dialog.LoadSettings();
    EXPECT_EQ(labels(dialog), (QStringList{"1280 x 900 pixels", "45.16 x 31.75 cm", "17.78 x 12.50 inches"}));
    EXPECT_EQ(dialog.GetUnits(), Units::PIXELS);

    // A change of unit converts the kept pixel size, not the shown one.
    dialog.mpRadiobuttonCm->setChecked(true);
    EXPECT_EQ(dialog.GetUnits(), Units::CENTIMETERS);
    EXPECT_DOUBLE_EQ(dialog.mpSpinboxWidth->value(), 45.16);
    EXPECT_DOUBLE_EQ(dialog.mpSpinboxHeight->value(), 31.75);
    EXPECT_FLOAT_EQ(dialog.GetCanvasWidth(), 1280.0f);

    // A later edit derives both pixel sizes from the shown values.
    dialog.mpSpinboxHeight->setValue(31.76);
    EXPECT_NEAR(dialog.GetCanvasWidth(), 1280.126f, 0.01f);
    EXPECT_EQ(dialog.mpLabelSizeInfoPx->text().section(' ', 0, 0), "1280");

    dialog.mpSpinboxWidth->setValue(21.0);
    EXPECT_NEAR(dialog.GetCanvasWidth(), 595.2756f, 0.001f);
    EXPECT_TRUE(labels(dialog)[0].startsWith("595 x ")) << labels(dialog)[0].toStdString();
}

TEST(DialogNewArtwork, PixelSizesStayWithinOneTo99999)
{
    store_new_artwork(1280, 900, 72, 1);
    DialogNewArtwork dialog(nullptr);
    dialog.LoadSettings();
    dialog.mpSpinboxWidth->setValue(500.0);
    dialog.mpSpinboxDpi->setValue(9999);
    EXPECT_FLOAT_EQ(dialog.GetCanvasWidth(), 99999.0f);
    QStringList const shown = labels(dialog);
    EXPECT_TRUE(shown[0].startsWith("99999 x ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith("500.00 x ")) << shown[1].toStdString();
    dialog.mpSpinboxDpi->setValue(1);
    dialog.mpSpinboxHeight->setValue(0.01);
    EXPECT_FLOAT_EQ(dialog.GetCanvasHeight(), 1.0f);
}

TEST(DialogNewArtwork, OkStoresTheValuesAndTheNextOpeningShowsThemCancelStoresNothing)
{
    store_new_artwork(1280, 900, 72, 0);
    {
        Settings settings;
        settings.setValue("new/bg_paper_color", "#80336699");
        settings.setValue("new/paper_texture_strength", "0.5");
    }
    {
        DialogNewArtwork dialog(nullptr);
        dialog.LoadSettings();
        dialog.mpRadiobuttonInch->setChecked(true);
        dialog.mpSpinboxDpi->setValue(300);
        dialog.mpSpinboxWidth->setValue(2.0);
        dialog.mpButtonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        Settings settings;
        settings.BeginGroup("new");
        EXPECT_FLOAT_EQ(settings.value("canvas_width").toFloat(), 600.0f);
        EXPECT_EQ(settings.value("dpi").toInt(), 300);
        EXPECT_EQ(settings.value("units").toInt(), 2);
        EXPECT_EQ(settings.value("bg_paper_color").toString(), "#80336699");
        EXPECT_EQ(settings.value("paper_texture_strength").toString(), "0.500000");
        EXPECT_EQ(settings.value("paper_scale").toString(), "1.000000");
    }

    DialogNewArtwork dialog(nullptr);
    dialog.LoadSettings();
    EXPECT_EQ(dialog.GetUnits(), Units::INCHES);
    EXPECT_EQ(dialog.GetDpi(), 300);
    EXPECT_DOUBLE_EQ(dialog.mpSpinboxWidth->value(), 2.0);
    EXPECT_FLOAT_EQ(dialog.GetCanvasWidth(), 600.0f);
    NewArtworkPaper const paper = dialog.GetPaper();
    EXPECT_EQ(paper.color, QColor(0x33, 0x66, 0x99, 0x80));
    EXPECT_FLOAT_EQ(paper.textureStrength, 0.5f);

    dialog.mpSpinboxWidth->setValue(5.0);
    dialog.mpButtonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(Settings().value("new/canvas_width").toFloat(), 600.0f);
}

namespace {

// A data folder of its own with the given presets file, the answer to the
// removal question and the messages shown.
struct PresetsRig : DialogAnswers
{
    explicit PresetsRig(QByteArray const& presets) : env("VELLORA_DATA_DIR", data.path().toUtf8())
    {
        if (!presets.isNull())
            write_file(Path(), presets);
    }
    QString Path() const { return data.filePath("Presets/paper.presets"); }
    static QStringList Rows(DialogNewArtworkBase const& dialog)
    {
        QStringList rows;
        for (int i = 0; i < dialog.mpListWidgetPreset->count(); ++i)
            rows << dialog.mpListWidgetPreset->item(i)->text();
        return rows;
    }

    QTemporaryDir data;
    ScopedEnv env;
};

} // namespace

// A new preset showed first in the list but was appended to the file, so
// the order after a restart was not the order the painter saw.
TEST(DialogNewArtworkPresets, TheFileShowsAsTheListAndANewPresetComesFirstInBoth)
{
    PresetsRig rig("A4\t21.00\t29.70\t1\t150\n"
                   "four\t1\t2\t0\n"
                   "\n"
                   "\t1280\t900\t0\t72\n"
                   "Odd\t3\t4\t7\t96\textra\n");
    store_new_artwork(1280, 900, 72, 0);
    DialogNewArtwork dialog(nullptr);
    dialog.LoadSettings();
    EXPECT_EQ(PresetsRig::Rows(dialog),
              (QStringList{"A4, 21.00 x 29.70 cm, 150 DPI", "1280 x 900 pixels, 72 DPI", "Odd, 3 x 4, 96 DPI"}));

    struct Case
    {
        char const* typed;
        char const* line;
        char const* row;
    };
    Case const cases[] = {
        {"Screen", "Screen\t1280\t900\t0\t72\n", "Screen, 1280 x 900 pixels, 72 DPI"},
        {"a\tb  c ", "a b c\t1280\t900\t0\t72\n", "a b c, 1280 x 900 pixels, 72 DPI"},
    };
    // The lines of fewer than five fields are no presets: the first rewrite
    // leaves them out.
    QByteArray file = "A4\t21.00\t29.70\t1\t150\n"
                      "\t1280\t900\t0\t72\n"
                      "Odd\t3\t4\t7\t96\textra\n";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.mpLineEditPreset->setText(c.typed);
        dialog.mpButtonNewPreset->click();
        file = c.line + file;
        EXPECT_EQ(read_file(rig.Path()), file);
        EXPECT_EQ(dialog.mpListWidgetPreset->item(0)->text(), c.row);
        EXPECT_EQ(dialog.mpListWidgetPreset->currentRow(), 0);
        EXPECT_TRUE(dialog.mpButtonRemovePreset->isEnabled());
    }

    auto apply = [&dialog](int row) {
        dialog.mpListWidgetPreset->setCurrentRow(row);
        emit dialog.mpListWidgetPreset->itemClicked(dialog.mpListWidgetPreset->item(row));
    };
    // Applying a centimetre preset switches the unit and takes its numbers.
    apply(2);
    EXPECT_EQ(dialog.GetUnits(), Units::CENTIMETERS);
    EXPECT_EQ(dialog.GetDpi(), 150);
    EXPECT_EQ(dialog.mpLineEditPreset->text(), "A4");
    EXPECT_NEAR(dialog.GetCanvasWidth(), 1240.157f, 0.01f);
    apply(3);
    EXPECT_EQ(dialog.mpLineEditPreset->text(), "1280 x 900");
    dialog.mpSpinboxDpi->setValue(80);
    EXPECT_EQ(dialog.mpLineEditPreset->text(), "Custom");

    // A removal asks and rewrites the file in the list's order; the long
    // line stays whole.
    dialog.mpListWidgetPreset->setCurrentRow(1);
    rig.answer = DialogQuestion::Cancel;
    dialog.mpButtonRemovePreset->click();
    EXPECT_EQ(PresetsRig::Rows(dialog).size(), 5);
    rig.answer = DialogQuestion::Yes;
    dialog.mpButtonRemovePreset->click();
    EXPECT_EQ(rig.questions.value(1), "Remove existing preset|Do you want to remove preset 'Screen'?");
    EXPECT_EQ(read_file(rig.Path()), QByteArray("a b c\t1280\t900\t0\t72\n"
                                                "A4\t21.00\t29.70\t1\t150\n"
                                                "\t1280\t900\t0\t72\n"
                                                "Odd\t3\t4\t7\t96\textra\n"));
    EXPECT_EQ(PresetsRig::Rows(dialog).size(), 4);
}

// A preset of zero or negative size was taken as the boxes' smallest and
// made a canvas of 1 x 1.
TEST(DialogNewArtworkPresets, APresetWhoseSizeIsNoNumberAboveZeroIsLeftOutAndToldOnce)
{
    PresetsRig rig("Zero\t0\t900\t0\t72\n"
                   "Negative\t1280\t-5\t0\t72\n"
                   "Screen\t1280\t900\t0\t72\n"
                   "Words\twide\ttall\t0\t72\n"
                   "Empty\t\t900\t0\t72\n"
                   "NaN\tnan\t900\t0\t72\n"
                   "Infinite\t1280\tinf\t0\t72\n"
                   "Huge\t32768\t32768\t0\t72\n");
    DialogNewArtwork first(nullptr);
    DialogResizeArtwork second(nullptr);
    for (DialogNewArtworkBase const* dialog : {static_cast<DialogNewArtworkBase*>(&first),
                                               static_cast<DialogNewArtworkBase*>(&second)})
        EXPECT_EQ(PresetsRig::Rows(*dialog),
                  (QStringList{"Screen, 1280 x 900 pixels, 72 DPI", "Huge, 32768 x 32768 pixels, 72 DPI"}));
    EXPECT_EQ(rig.messages, QStringList{QString("6 presets in '%1' have a width or height that is not a number "
                                                "above zero; they are left out.")
                                            .arg(rig.Path())});

    // The size a preset holds is the size the dialog hands on, so the checks
    // of a new canvas see it as if it had been typed.
    first.mpListWidgetPreset->setCurrentRow(1);
    emit first.mpListWidgetPreset->itemClicked(first.mpListWidgetPreset->item(1));
    EXPECT_FLOAT_EQ(first.GetCanvasWidth(), 32768.0f);
    EXPECT_FLOAT_EQ(first.GetCanvasHeight(), 32768.0f);
}

// 200,000 presets held the start for seconds while two lists were filled
// with them, and a read cut at its byte limit showed its last line cut short.
TEST(DialogNewArtworkPresets, AFileBeyondTheLimitsShowsItsFirstWholePresetsAndSaysSo)
{
    QByteArray many;
    for (int i = 0; i <= PaperPresets::kMaxCount; ++i)
        many += "P" + QByteArray::number(i) + "\t100\t100\t0\t72\n";
    // Cut by the byte limit between the 7 and the 2 of its DPI.
    QByteArray const first = "First\t100\t100\t0\t72\n";
    QByteArray const tail = "\t100\t100\t0\t72\n";
    QByteArray const cut = first + "Cut" + QByteArray(int(PaperPresets::kMaxBytes) - first.size() - 3 - tail.size() + 2, 'x') + tail;
    struct Case
    {
        char const* what;
        QByteArray text;
        int shown;
        char const* last;
    };
    Case const cases[] = {
        {"one preset more than the list takes", many, PaperPresets::kMaxCount,
         "P999, 100 x 100 pixels, 72 DPI"},
        {"a file cut inside its last line", cut, 1, "First, 100 x 100 pixels, 72 DPI"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PresetsRig rig(c.text);
        DialogNewArtwork dialog(nullptr);
        QStringList const rows = PresetsRig::Rows(dialog);
        EXPECT_EQ(rows.size(), c.shown);
        EXPECT_EQ(rows.value(rows.size() - 1), c.last);
        EXPECT_EQ(rig.messages,
                  QStringList{QString("'%1' holds more presets than the list takes; only the first %2 are shown.")
                                  .arg(rig.Path())
                                  .arg(c.shown)});
    }

    // A full list takes no more: the file would not be read back whole.
    PresetsRig rig(many);
    DialogNewArtwork dialog(nullptr);
    rig.messages.clear();
    dialog.mpLineEditPreset->setText("One more");
    dialog.mpButtonNewPreset->click();
    EXPECT_EQ(rig.messages, QStringList{"The list of presets is full; remove one before adding another."});
    EXPECT_EQ(read_file(rig.Path()), many);
    EXPECT_EQ(dialog.mpListWidgetPreset->count(), PaperPresets::kMaxCount);
}

TEST(DialogNewArtworkPresets, AMissingFileIsCreatedEmptyWithItsFolder)
{
    PresetsRig rig{QByteArray()};
    DialogNewArtwork dialog(nullptr);
    EXPECT_TRUE(QFileInfo::exists(rig.Path()));
    EXPECT_EQ(QFileInfo(rig.Path()).size(), 0);
    EXPECT_EQ(dialog.mpListWidgetPreset->count(), 0);
    EXPECT_TRUE(rig.messages.isEmpty());
}

// The rewrite emptied the file first, and the list changed before the write:
// a failure lost every preset or left list and file apart. (A folder in the
// file's place refuses the write whoever runs the test.)
TEST(DialogNewArtworkPresets, AFailedWriteKeepsBothTheFileAndTheList)
{
    QByteArray const original = "One\t10\t20\t0\t72\nTwo\t30\t40\t0\t72\n";
    PresetsRig rig(original);
    DialogNewArtwork dialog(nullptr);
    ASSERT_EQ(dialog.mpListWidgetPreset->count(), 2);
    ASSERT_TRUE(QFile::rename(rig.Path(), rig.data.filePath("kept.presets")));
    ASSERT_TRUE(QDir().mkpath(rig.Path()));

    dialog.mpListWidgetPreset->setCurrentRow(0);
    emit dialog.mpListWidgetPreset->itemClicked(dialog.mpListWidgetPreset->item(0));
    dialog.mpButtonRemovePreset->click();
    dialog.mpLineEditPreset->setText("Three");
    dialog.mpButtonNewPreset->click();
    EXPECT_TRUE(QFileInfo(rig.Path()).isDir());
    EXPECT_EQ(PresetsRig::Rows(dialog), (QStringList{"One, 10 x 20 pixels, 72 DPI", "Two, 30 x 40 pixels, 72 DPI"}));
    EXPECT_EQ(dialog.GetPresets().size(), 2);
    ASSERT_EQ(rig.messages.size(), 2);
    EXPECT_EQ(rig.messages.value(0), QString("Can not open file '%1'").arg(rig.Path()));

    // Written again once the file can be: the removal then rewrites it whole.
    ASSERT_TRUE(QDir(rig.Path()).removeRecursively());
    ASSERT_TRUE(QFile::rename(rig.data.filePath("kept.presets"), rig.Path()));
    dialog.mpListWidgetPreset->setCurrentRow(0);
    emit dialog.mpListWidgetPreset->itemClicked(dialog.mpListWidgetPreset->item(0));
    dialog.mpButtonRemovePreset->click();
    EXPECT_EQ(read_file(rig.Path()), QByteArray("Two\t30\t40\t0\t72\n"));
}

// The file is read while the main window builds its dialogs: one that could
// not be read stopped the program from starting.
TEST(DialogNewArtworkPresets, AnUnreadableFileIsToldOnceAndTheDialogsStillOpen)
{
    PresetsRig rig{QByteArray()};
    ASSERT_TRUE(QDir().mkpath(rig.Path()));
    DialogNewArtwork first(nullptr);
    DialogResizeArtwork second(nullptr);
    EXPECT_EQ(first.mpListWidgetPreset->count(), 0);
    EXPECT_EQ(second.mpListWidgetPreset->count(), 0);
    EXPECT_EQ(rig.messages, QStringList{QString("Can not open file '%1'").arg(rig.Path())});
}

namespace {

// A paper dialog that accepts at once with a fixed paper.
class AcceptingPaperSelect : public DialogPaperSelect
{
public:
    int exec() override { return mAnswer; }
    QString GetSelectedTexturePath() const override { return ":images/vellora/paper_1.png"; }
    QColor GetSelectedColor() const override { return QColor(10, 20, 30); }

    int mAnswer = QDialog::Accepted;
};

} // namespace

TEST(DialogNewArtworkPaper, TheButtonsPreviewFollowsTheSizeAndTheChosenPaperIsStoredOnOk)
{
    PresetsRig rig("");
    store_new_artwork(1280, 900, 72, 0);
    DialogNewArtwork dialog(nullptr);
    dialog.LoadSettings();
    struct Case
    {
        double width;
        double height;
        QSize preview;
    };
    Case const cases[] = {{1280, 900, {80, 56}}, {900, 1280, {56, 80}}, {500, 500, {80, 80}}};
    for (Case const& c : cases) {
        dialog.mpSpinboxWidth->setValue(c.width);
        dialog.mpSpinboxHeight->setValue(c.height);
        EXPECT_EQ(dialog.mpButtonBgPaper->iconSize(), c.preview) << c.width << " x " << c.height;
        EXPECT_FALSE(dialog.mpButtonBgPaper->icon().isNull());
    }

    AcceptingPaperSelect paper;
    paper.SetTextureScale(2.0f);
    paper.mAnswer = QDialog::Rejected;
    dialog.SetPaperSelectDialog(&paper);
    dialog.mpButtonBgPaper->click();
    EXPECT_FLOAT_EQ(paper.GetTextureScale(), 1.0f) << "preset from the dialog's paper";
    EXPECT_NE(dialog.GetPaper().color, QColor(10, 20, 30)) << "a cancelled choice changes nothing";
    paper.mAnswer = QDialog::Accepted;
    dialog.mpButtonBgPaper->click();
    paper.SetTextureScale(3.0f); // read back at the click only
    EXPECT_EQ(dialog.GetPaper().color, QColor(10, 20, 30));
    dialog.mpButtonBox->button(QDialogButtonBox::Ok)->click();
    Settings settings;
    settings.BeginGroup("new");
    EXPECT_EQ(settings.value("bg_paper_color").toString(), "#ff0a141e");
    EXPECT_EQ(settings.value("paper_scale").toString(), "1.000000");
    EXPECT_EQ(settings.value("bg_paper_filename").toString(), ":images/vellora/paper_1.png");
    settings.endGroup();
    dialog.SetPaperSelectDialog(nullptr);
}

TEST(DialogNewArtwork, TheBackgroundIndexGivesItsColour)
{
    store_new_artwork(1280, 900, 72, 0);
    struct Case
    {
        int index;
        QColor color;
    };
    Case const cases[] = {{0, QColor(0, 0, 0, 255)},
                          {1, QColor(255, 255, 255, 255)},
                          {2, QColor(0x12, 0x34, 0x56)},
                          {3, QColor(0, 0, 0, 0)}};
    for (Case const& c : cases) {
        {
            Settings settings;
            settings.setValue("new/background_index", c.index);
            settings.setValue("new/custom_bg_color", "#123456");
        }
        DialogNewArtwork dialog(nullptr);
        dialog.LoadSettings();
        EXPECT_EQ(dialog.GetBackgroundColor(), c.color) << c.index;
    }
}
