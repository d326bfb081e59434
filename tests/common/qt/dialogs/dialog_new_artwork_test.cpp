#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "common/qt/dialogs/dialog_new_artwork.h"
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
