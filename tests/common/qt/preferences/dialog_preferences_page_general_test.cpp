#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QThread>
#include <QWidget>

#include "common/core/dpi_manager.h"
#include "common/qt/preferences/dialog_preferences_page_general.h"
#include "common/qt/toolkit/dpi_settings.h"
#include "common/qt/toolkit/message_box.h"
#include "common/qt/toolkit/spinbox.h"
#include "message_capture.h"
#include "preferences_test_support.h"
#include "scoped_dpi.h"

namespace {

// Counts the interface-scale changes while it lives.
class DpiChanges
{
public:
    DpiChanges()
    {
        mListener = DpiManager::GetInstance().AddOnDpiChangedCallback(QThread::currentThread(), [this](int, int) { ++count; }, false);
    }
    ~DpiChanges() { DpiManager::GetInstance().RemoveOnDpiChangedCallback(mListener); }
    int count = 0;

private:
    DpiManager::Listener mListener;
};

} // namespace

TEST(GeneralPage, TheScaleSliderTakesTheNearestOfTheOfferedScales)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    EmptySettings const empty;
    struct Case
    {
        float multiplier;
        int index;
        char const* label;
    };
    Case const cases[] = {{1.0f, 3, "100%"}, {1.25f, 6, "130%"}, {0.75f, 1, "80%"},
                          {0.5f, 0, "70%"},  {3.0f, 13, "200%"}, {2.0f, 13, "200%"}};
    DialogPreferencesPageGeneral page;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.multiplier);
        EXPECT_EQ(DialogPreferencesPageGeneral::NearestScaleIndex(c.multiplier), c.index);
        DpiManager::GetInstance().SetDpiMultiplier(c.multiplier);
        page.LoadSettings();
        EXPECT_EQ(page.sliderDpi->value(), c.index);
        EXPECT_EQ(page.labelDpiVal->text(), c.label);
    }
}

TEST(GeneralPage, OkKeepsAnOfferedScaleAndReplacesOneBetweenThemByTheSliders)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    EmptySettings const empty;
    DialogPreferencesPageGeneral page;
    struct Case
    {
        float multiplier;
        int changes;
        float after;
    };
    for (Case const& c : {Case{1.1f, 0, 1.1f}, Case{1.25f, 1, 1.3f}}) {
        SCOPED_TRACE(c.multiplier);
        DpiManager::GetInstance().SetDpiMultiplier(c.multiplier);
        page.LoadSettings();
        DpiChanges changes;
        page.SaveSettings();
        EXPECT_EQ(changes.count, c.changes);
        EXPECT_FLOAT_EQ(DpiManager::GetInstance().GetDpiMultiplier(), c.after);
    }
    // Written as the number it is, not as an opaque variant.
    EXPECT_EQ(Settings().value("dpi_multiplier").type(), QVariant::String);
    EXPECT_EQ(stored("dpi_multiplier"), "1.3");
}

TEST(GeneralPage, AStoredScaleThatIsNoOfferedOneStartsAsTheNearestValidOne)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    EmptySettings const empty;
    struct Case
    {
        char const* stored;
        float multiplier;
        int index;
    };
    for (Case const& c : {Case{"abc", 1.0f, 3}, Case{"9", 2.0f, 13}, Case{"0.01", 0.7f, 0}, Case{"nan", 1.0f, 3},
                          Case{"1.25", 1.25f, 6}}) {
        SCOPED_TRACE(c.stored);
        DpiManager::GetInstance().SetDpiMultiplier(1.0f);
        store("dpi_multiplier", c.stored);
        load_dpi_multiplier_setting();
        EXPECT_FLOAT_EQ(DpiManager::GetInstance().GetDpiMultiplier(), c.multiplier);
        DialogPreferencesPageGeneral page;
        page.LoadSettings();
        EXPECT_EQ(page.sliderDpi->value(), c.index);
    }
}

TEST(GeneralPage, AnEmptyStoreShowsTheDefaultsAndOkWritesThemInTheirForms)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    EmptySettings const empty;
    DialogPreferencesPageGeneral page;
    page.LoadSettings();
    EXPECT_TRUE(page.checkboxShowNewArtwork->isChecked());
    EXPECT_FALSE(page.checkboxZoomAtCursor->isChecked());
    EXPECT_EQ(page.sliderJpegQuality->value(), 99);
    EXPECT_EQ(page.spinboxJpegQuality->value(), 99);
    EXPECT_EQ(page.sliderMouseMoveSensitivity->value(), 82);
    EXPECT_EQ(page.spinboxMouseMoveSensitivity->value(), 82);
    EXPECT_EQ(page.sliderTabletMoveSensitivity->value(), 89);
    EXPECT_TRUE(page.checkBoxLanguageAutoUpdate->isChecked());
    EXPECT_EQ(page.sliderDpi->value(), 3);

    // A typed value moves the slider, which is what is saved.
    page.spinboxJpegQuality->setValue(80);
    EXPECT_EQ(page.sliderJpegQuality->value(), 80);
    page.checkboxShowNewArtwork->setChecked(false);
    page.SaveSettings();
    EXPECT_EQ(stored("show_new_artwork"), "0");
    EXPECT_EQ(stored("zoom_at_cursor"), "false");
    EXPECT_EQ(stored("jpeg_quality"), "80");
    EXPECT_EQ(stored("spinbox_mouse_sensitivity"), "82");
    EXPECT_EQ(stored("spinbox_tablet_sensitivity"), "89");
    EXPECT_EQ(stored("languages_auto_update"), "1");

    // Cancel is no save: the next showing shows the stored values again.
    page.sliderJpegQuality->setValue(10);
    page.UpdateBeforeShow();
    EXPECT_EQ(page.sliderJpegQuality->value(), 80);
}

TEST(GeneralPage, AnUnrelatedOkKeepsThePenPositionTheCanvasUses)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    EmptySettings const empty;
    DialogPreferencesPageGeneral page;
    page.LoadSettings();
    EXPECT_TRUE(page.radiobuttonUsePen->isChecked());
    page.sliderJpegQuality->setValue(70);
    page.SaveSettings();
    EXPECT_EQ(stored("tablet/high_precision"), "1");
    Settings settings;
    settings.BeginGroup("tablet");
    EXPECT_TRUE(settings.GetValue("high_precision").toBool());

    page.radiobuttonUseMouse->setChecked(true);
    page.SaveSettings();
    EXPECT_EQ(stored("tablet/high_precision"), "0");
    page.LoadSettings();
    EXPECT_TRUE(page.radiobuttonUseMouse->isChecked());
}

TEST(GeneralPage, TheLanguageCheckStartsOnceARunAndOnlyWhenAllItsConditionsHold)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    EmptySettings const empty;
    QWidget window;
    QWidget other;
    struct Case
    {
        char const* name;
        bool parentIsWindow;
        bool startupOver;
        bool autoUpdate;
        bool windowPassStarted;
        bool started;
    };
    Case const cases[] = {
        {"all hold", true, true, true, false, true},
        {"another dialog parent", false, true, true, false, false},
        {"the tutorial's run", true, false, true, false, false},
        {"updates off", true, true, false, false, false},
        {"the window ran its pass", true, true, true, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        set_dialog_parent(c.parentIsWindow ? &window : &other);
        store("languages_auto_update", c.autoUpdate ? "1" : "0");
        DialogPreferencesPageGeneral page;
        int windowChecks = 0;
        page.SetLanguageCheckWindow(&window, [&] { return c.startupOver; }, [&] {
            ++windowChecks;
            return c.windowPassStarted;
        });
        page.LoadSettings();
        EXPECT_EQ(page.HasStartedLanguageCheck(), c.started);
        // A later showing never starts a second one.
        page.UpdateBeforeShow();
        EXPECT_EQ(page.HasStartedLanguageCheck(), c.started);
    }
    // Without a window nothing starts.
    set_dialog_parent(&window);
    store("languages_auto_update", "1");
    DialogPreferencesPageGeneral alone;
    alone.LoadSettings();
    EXPECT_FALSE(alone.HasStartedLanguageCheck());
    set_dialog_parent(nullptr);
}

TEST(GeneralPage, SwitchingUpdatesOnStartsTheCheckAtTheNextShowing)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    EmptySettings const empty;
    QWidget window;
    set_dialog_parent(&window);
    store("languages_auto_update", "0");
    DialogPreferencesPageGeneral page;
    page.SetLanguageCheckWindow(&window, [] { return true; }, [] { return false; });
    page.LoadSettings();
    EXPECT_FALSE(page.HasStartedLanguageCheck());
    page.checkBoxLanguageAutoUpdate->setChecked(true);
    page.SaveSettings();
    EXPECT_FALSE(page.HasStartedLanguageCheck());
    page.UpdateBeforeShow();
    EXPECT_TRUE(page.HasStartedLanguageCheck());
    set_dialog_parent(nullptr);
}
