#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSlider>

#include "common/qt/preferences/dialog_preferences_page_palette.h"
#include "common/qt/preferences/dialog_preferences_page_tools.h"
#include "common/qt/toolkit/spinbox.h"
#include "preferences_test_support.h"

TEST(PalettePage, MixSensitivityMapsBetweenStoreAndSliderAsTheTableSays)
{
    // Stored value -> slider position -> stored again, over the form's 1..100.
    struct Case
    {
        int stored;
        int slider;
        int saved;
    };
    for (Case const& c : {Case{31, 30, 31}, Case{100, 100, 100}, Case{2, 1, 2}, Case{51, 50, 51}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(DialogPreferencesPagePalette::MixSensitivityToSlider(c.stored, 1, 100), c.slider);
        EXPECT_EQ(DialogPreferencesPagePalette::MixSliderToSensitivity(c.slider, 1, 100), c.saved);
    }
    // Positions 50 and 51 both store 51; 1 stores 2.
    EXPECT_EQ(DialogPreferencesPagePalette::MixSliderToSensitivity(51, 1, 100), 51);
    EXPECT_EQ(DialogPreferencesPagePalette::MixSliderToSensitivity(1, 1, 100), 2);
    // Every storable value survives a load and a save.
    for (int v = 2; v <= 100; ++v)
        ASSERT_EQ(DialogPreferencesPagePalette::MixSliderToSensitivity(
                      DialogPreferencesPagePalette::MixSensitivityToSlider(v, 1, 100), 1, 100),
                  v);
}

TEST(PalettePage, LoadsTheStoreAndOkWritesItBack)
{
    EmptySettings const empty;
    DialogPreferencesPagePalette page;
    page.LoadSettings();
    EXPECT_TRUE(page.radioButton3x3->isChecked());
    EXPECT_EQ(page.sliderMixmodeSensitivity->value(), 30);
    EXPECT_EQ(page.spinboxMixmodeSensitivity->value(), 30);
    EXPECT_EQ(page.sliderChangeColorsByKey->value(), 5);
    EXPECT_EQ(page.spinboxChangeColorsByKey->value(), 5);
    page.SaveSettings();
    EXPECT_EQ(stored("palette/tracing_size"), "1");
    EXPECT_EQ(stored("palette/mixmode_sensitivity"), "31");
    EXPECT_EQ(stored("palette/adjust_color_sensitivity"), "5");

    struct Case
    {
        int tracing;
        QRadioButton* DialogPreferencesPagePalette::*shown;
        char const* saved;
    };
    for (Case const& c : {Case{0, &DialogPreferencesPagePalette::radioButton1x1, "0"},
                          Case{1, &DialogPreferencesPagePalette::radioButton3x3, "1"},
                          Case{7, &DialogPreferencesPagePalette::radioButton5x5, "2"}}) {
        SCOPED_TRACE(c.tracing);
        store("palette/tracing_size", c.tracing);
        page.UpdateBeforeShow();
        EXPECT_TRUE((page.*c.shown)->isChecked());
        page.SaveSettings();
        EXPECT_EQ(stored("palette/tracing_size"), c.saved);
    }

    for (int position : {50, 51}) {
        page.sliderMixmodeSensitivity->setValue(position);
        page.SaveSettings();
        EXPECT_EQ(stored("palette/mixmode_sensitivity"), "51") << position;
    }
    page.UpdateBeforeShow();
    EXPECT_EQ(page.sliderMixmodeSensitivity->value(), 50);
}

TEST(ToolsPage, LoadsTheStoreAndOkWritesAllFourKeys)
{
    EmptySettings const empty;
    DialogPreferencesPageTools page;
    // No motion sensor on the desktop: the group is off, its value still kept.
    EXPECT_FALSE(page.groupBox_accelerometer->isEnabled());
    EXPECT_FALSE(page.sliderAccelerometerSensitivity->isEnabled());
    page.LoadSettings();
    EXPECT_TRUE(page.checkboxAutomaticBrushSelection->isChecked());
    EXPECT_TRUE(page.checkboxAutoShowWater->isChecked());
    EXPECT_EQ(page.sliderLazyMouseStrength->value(), 1);
    EXPECT_EQ(page.spinboxLazyMouseStrength->value(), 1);
    EXPECT_EQ(page.sliderAccelerometerSensitivity->value(), 4);
    EXPECT_EQ(page.spinboxAccelerometerSensitivity->value(), 4);
    page.SaveSettings();
    EXPECT_EQ(stored("tools/automatic_brush_selection"), "1");
    EXPECT_EQ(stored("tools/auto_show_water"), "1");
    EXPECT_EQ(stored("tools/lazy_mouse_strength"), "1");
    EXPECT_EQ(stored("tools/accelerometer_sensitivity"), "4");

    store("tools/lazy_mouse_strength", 0);
    store("tools/accelerometer_sensitivity", 0);
    store("tools/auto_show_water", "0");
    page.UpdateBeforeShow();
    EXPECT_EQ(page.sliderLazyMouseStrength->value(), 0);
    EXPECT_EQ(page.sliderAccelerometerSensitivity->value(), 1);
    EXPECT_FALSE(page.checkboxAutoShowWater->isChecked());
    page.SaveSettings();
    EXPECT_EQ(stored("tools/lazy_mouse_strength"), "0");
    EXPECT_EQ(stored("tools/accelerometer_sensitivity"), "1");
    EXPECT_EQ(stored("tools/auto_show_water"), "0");
}
