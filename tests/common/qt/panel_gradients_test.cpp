#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "common/core/color_qt.h"
#include "common/core/dpi_manager.h"
#include "common/painter/images/palette.h"
#include "common/qt/colors/color_selector.h"
#include "common/qt/colors/color_selector_classic.h"
#include "common/qt/colors/color_selector_square.h"
#include "common/qt/colors/gradients_model.h"
#include "common/qt/colors/gradients_view.h"
#include "common/qt/colors/ui_panel_gradients.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/main_window/dock_widgets.h"
#include "common/qt/colors/panel_gradients.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/label_dial.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/core/paths.h"
#include "main_window_rig.h"
#include "message_capture.h"
#include "scoped_dpi.h"
#include "scoped_env.h"
#include "parameters/exec_in_thread.h"
#include "settings/settings.h"
#include "test_support.h"
#include "undo/actions.h"

namespace {

using Ids = PaletteParameterIds::Enum;

// A painter whose core is set up on its own thread, and the colour panel in
// the colour dock with its title bar, handed the painter as the window does.
struct PanelRig
{
    explicit PanelRig(std::function<void(Settings&)> const& presets = {}, bool titlebar = true)
    {
        Settings().clear();
        // A user data folder of its own: tests run side by side.
        if (qEnvironmentVariableIsEmpty("VELLORA_DATA_DIR")) {
            data = std::make_unique<QTemporaryDir>();
            dataEnv = std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", data->path().toUtf8());
        }
        if (presets) {
            Settings settings;
            presets(settings);
        }
        canvas = std::make_unique<TestCanvas>(nullptr);
        canvas->SetUpCore();
        dock = std::make_unique<DockWidgetGradients>("DockGradients", "Color", nullptr, Qt::WindowFlags());
        if (titlebar)
            dock->SetTitlebarWidget(new TitlebarWidget(dock.get()));
        panel = new PanelGradients(dock.get());
        dock->setWidget(panel);
        ui = panel->GetForm();
        palette = canvas->painter()->GetPalette();
    }

    ~PanelRig()
    {
        dock.reset();
        canvas.reset();
    }

    void Start()
    {
        panel->SetPainter(canvas->painter(), nullptr);
        panel->PainterInitializationFinished();
    }

    // The palette's basic colour as a brush step sees it.
    ColorA8 PaintColor()
    {
        ColorA8 colour;
        Palette* const p = palette;
        canvas->Run([&] {
            p->Update();
            colour = p->mColor;
        });
        return colour;
    }

    // Posted work on both threads done.
    void Settle()
    {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            canvas->Run([] {});
        }
        QCoreApplication::processEvents();
    }

    QColor Colour() const { return panel->GetBasicColor(); }
    std::vector<int> Boxes() const
    {
        return {ui->spinboxHueRed->value(), ui->spinboxSatGreen->value(), ui->spinboxLumBlue->value()};
    }

    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<ScopedEnv> dataEnv;
    std::unique_ptr<TestCanvas> canvas;
    std::unique_ptr<DockWidgetGradients> dock;
    PanelGradients* panel = nullptr;
    Ui_PanelGradients* ui = nullptr;
    Palette* palette = nullptr;
};

// Nine stops of full saturation and middle lightness at the given hues.
Gradient hue_gradient(std::vector<int> const& hues, int saturation = 255)
{
    Gradient gradient;
    for (int i = 0; i < Gradient::STOP_COUNT; ++i)
        gradient.mColors[i] = QColor::fromHsl(hues[i % hues.size()], saturation, 128);
    return gradient;
}

} // namespace

TEST(ColorPanel, StartsWithTheCircleSelectorHiddenSlidersAndTheStartColourInThePalette)
{
    PanelRig rig;
    rig.Start();
    EXPECT_EQ(rig.panel->GetSelectorType(), PanelGradients::SELECTOR_CIRCLE);
    EXPECT_NE(dynamic_cast<ColorSelectorSquareH*>(rig.panel->GetSelector()), nullptr) << "square factory, variant 0";
    EXPECT_TRUE(rig.panel->IsSelectorShown());
    EXPECT_TRUE(rig.ui->frameSliders->isHidden());
    ASSERT_NE(rig.panel->GetCircleAction(), nullptr);
    EXPECT_TRUE(rig.panel->GetCircleAction()->isChecked());
    EXPECT_FALSE(rig.panel->GetSquareAction()->isChecked());
    EXPECT_FALSE(rig.panel->GetSlidersAction()->isChecked());
    EXPECT_TRUE(rig.panel->GetHslAction()->isChecked());
    EXPECT_TRUE(rig.ui->frameRGBHSL->isHidden()) << "its functions are in the title-bar menu";
    EXPECT_EQ(rig.Colour(), QColor("#1765B3"));
    EXPECT_EQ(rig.PaintColor(), qcolor_to_color(QColor("#1765B3")));
    EXPECT_EQ(rig.Boxes(), (std::vector<int>{QColor("#1765B3").hsvHue(), QColor("#1765B3").hsvSaturation(),
                                             QColor("#1765B3").value()}));
    EXPECT_TRUE(rig.ui->buttonUseColor->isChecked());
}

TEST(ColorPanel, TheBasicColourReachesThePaletteAsOneWordWithThePalettesAlphaKept)
{
    PanelRig rig;
    Palette* const palette = rig.palette;
    rig.canvas->Run([palette] { palette->SetBasicColor(ColorA8(1, 2, 3, 77)); });
    rig.Start();
    EXPECT_EQ(rig.PaintColor(), qcolor_to_color(QColor(0x17, 0x65, 0xB3, 77)));

    // Brush steps on the painter thread take the colour while the panel
    // writes it: every step sees one of the written colours, whole.
    struct Steps
    {
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::vector<ColorA8> seen;
    };
    auto steps = std::make_shared<Steps>();
    exec_in_thread(rig.canvas->painter()->thread(), [palette, steps] {
        QElapsedTimer timer;
        timer.start();
        while (!steps->stop && timer.elapsed() < 10000) {
            palette->Update();
            steps->seen.push_back(palette->mColor.Get());
            QThread::yieldCurrentThread();
        }
        steps->done = true;
    }, false, "");
    for (int i = 0; i < 2000; ++i) {
        rig.panel->SetBasicColor(i % 2 ? QColor(200, 10, 20) : QColor(5, 150, 250));
        if (i % 100 == 0)
            QThread::msleep(1);
    }
    steps->stop = true;
    ASSERT_TRUE(process_events_until([&] { return steps->done.load(); }, 15000));
    rig.Settle();
    int panelColours = 0;
    for (ColorA8 const& c : steps->seen) {
        bool const first = c.r == 200 && c.g == 10 && c.b == 20;
        bool const second = c.r == 5 && c.g == 150 && c.b == 250;
        bool const start = c.r == 0x17 && c.g == 0x65 && c.b == 0xB3;
        ASSERT_TRUE(c.a == 77 && (first || second || start)) << int(c.r) << " " << int(c.g) << " " << int(c.b);
        panelColours += first || second;
    }
    EXPECT_GT(panelColours, 0) << "the steps ran while the panel wrote";
}

TEST(ColorPanel, NothingOfThePaletteIsTouchedBeforeThePainterIsReady)
{
    PanelRig rig;
    ColorA8 const before = rig.PaintColor();
    rig.ui->color->SetColor(QColor(9, 9, 9));
    rig.ui->dialHue->setValue(70);
    EXPECT_EQ(rig.PaintColor(), before);
    EXPECT_FALSE(rig.palette->mParameters.GetBool(Ids::USE_GRADIENT)->mValue);
}

TEST(ColorPanel, OnExitThePaletteKeysAreWrittenAndTheNextPanelRestoresThem)
{
    {
        PanelRig rig;
        rig.Start();
        rig.dock.reset();
        Settings settings;
        EXPECT_EQ(settings.value("palette/color_selector_type").toInt(), 2);
        EXPECT_EQ(settings.value("palette/button_rgb_hsl").toString(), "0");
        EXPECT_EQ(settings.value("palette/radio_button_mode").toInt(), 0);
        EXPECT_EQ(settings.value("palette/visible_sliders").toString(), "0");
        EXPECT_TRUE(settings.contains("palette/splitter_size_0"));
        EXPECT_TRUE(settings.contains("palette/splitter_size_1"));
    }
    {
        PanelRig rig;
        rig.Start();
        rig.panel->GetSlidersAction()->trigger();
        rig.panel->GetRgbAction()->trigger();
        rig.panel->GetSquareAction()->trigger();
        rig.panel->GetChannelAction(2)->trigger();
        EXPECT_NE(dynamic_cast<ColorSelectorClassicB*>(rig.panel->GetSelector()), nullptr);
        rig.dock.reset();
        Settings settings;
        EXPECT_EQ(settings.value("palette/color_selector_type").toInt(), 1);
        EXPECT_EQ(settings.value("palette/button_rgb_hsl").toString(), "1");
        EXPECT_EQ(settings.value("palette/radio_button_mode").toInt(), 2);
        EXPECT_EQ(settings.value("palette/visible_sliders").toString(), "1");
    }
    // The stored choices come back (the rig keeps the settings it is given).
    PanelRig rig([](Settings& s) {
        s.setValue("palette/color_selector_type", 1);
        s.setValue("palette/button_rgb_hsl", "1");
        s.setValue("palette/radio_button_mode", 2);
        s.setValue("palette/visible_sliders", "1");
    });
    rig.Start();
    EXPECT_NE(dynamic_cast<ColorSelectorClassicB*>(rig.panel->GetSelector()), nullptr);
    EXPECT_EQ(rig.panel->GetColorModel(), PanelGradients::RGB);
    EXPECT_FALSE(rig.ui->frameSliders->isHidden());
    EXPECT_TRUE(rig.panel->GetSquareAction()->isChecked());
    EXPECT_TRUE(rig.panel->GetChannelAction(2)->isChecked());
    EXPECT_EQ(rig.ui->labelHueRed->text(), "R");
}

TEST(ColorPanel, StoredValuesOutOfRangeFallBackToTheCircleAndTheThirdChannel)
{
    PanelRig rig([](Settings& s) {
        s.setValue("palette/color_selector_type", 7);
        s.setValue("palette/radio_button_mode", 5);
    });
    EXPECT_EQ(rig.panel->GetSelectorType(), PanelGradients::SELECTOR_CIRCLE);
    EXPECT_TRUE(rig.ui->radioButtonLB->isChecked());
}

TEST(ColorPanel, MixingClicksMoveTheColourStepByStepTowardTheClickedColour)
{
    struct Case
    {
        char const* what;
        int sensitivity;
        QColor start;
        QColor target;
        int steps;
    };
    Case const cases[] = {
        {"black to white at the default sensitivity", 31, Qt::black, Qt::white, 31},
        {"black to white at sensitivity 10", 10, Qt::black, Qt::white, 10},
        {"the current colour as target", 31, QColor(40, 80, 120), QColor(40, 80, 120), 2},
        {"a near colour still takes two", 31, QColor(40, 80, 120), QColor(42, 80, 120), 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig([&](Settings& s) { s.setValue("palette/mixmode_sensitivity", c.sensitivity); });
        rig.Start();
        rig.panel->SetBasicColor(c.start);
        rig.panel->SetMixMode(true);
        for (int k = 1; k <= c.steps + 2; ++k) {
            rig.panel->OnColorClicked(c.target);
            int const done = std::min(k, c.steps);
            double const f = double(done) / c.steps;
            QColor const expected(int(c.target.red() * f + c.start.red() * (1 - f)),
                                  int(c.target.green() * f + c.start.green() * (1 - f)),
                                  int(c.target.blue() * f + c.start.blue() * (1 - f)));
            ASSERT_EQ(rig.Colour(), expected) << "click " << k;
        }
        EXPECT_EQ(rig.panel->GetMixStepCount(), c.steps);
        EXPECT_EQ(rig.Colour(), c.target);
    }
}

TEST(ColorPanel, ANewTargetOrAColourFromElsewhereRestartsTheMixFromTheCurrentColour)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SetBasicColor(Qt::black);
    rig.panel->SetMixMode(true);
    for (int k = 0; k < 3; ++k)
        rig.panel->OnColorClicked(Qt::white);
    QColor const part = rig.Colour();
    EXPECT_EQ(part, QColor(24, 24, 24));

    // Red from the partial grey: one step of its own count.
    rig.panel->OnColorClicked(Qt::red);
    EXPECT_EQ(rig.panel->GetMixStep(), 1);
    int const count = rig.panel->GetMixStepCount();
    EXPECT_EQ(rig.Colour().red(), int(255.0 / count + part.red() * (1 - 1.0 / count)));

    // A colour from a slider or the selector restarts the mix there.
    rig.panel->SetBasicColor(QColor(0, 0, 200));
    EXPECT_EQ(rig.panel->GetMixStep(), 0);
    rig.panel->OnColorClicked(Qt::red);
    EXPECT_EQ(rig.panel->GetMixStep(), 1) << "a new start, though red was the target";
    EXPECT_GT(rig.Colour().blue(), 100);
}

TEST(ColorPanel, AnHsvMixCrossesTheRedSeamTheShortWay)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SetBasicColor(QColor::fromHsv(350, 255, 255));
    rig.panel->SetMixMode(true);
    QColor const target = QColor::fromHsv(10, 255, 255);
    for (int k = 0; k < 8; ++k) {
        rig.panel->OnColorClicked(target, false);
        int const hue = rig.Colour().hsvHue();
        ASSERT_TRUE(hue >= 349 || hue <= 11) << "click " << k << " hue " << hue;
    }
    EXPECT_EQ(rig.Colour().rgb(), target.rgb());
}

TEST(ColorPanel, KeyboardStepsMoveARowByItsShareOfTheRangeWrappingOnlyTheHue)
{
    struct Case
    {
        char const* what;
        bool rgb;
        QColor start;
        int dHue, dSat, dLum;
        std::vector<int> boxes;
    };
    Case const cases[] = {
        {"hue 350 + 22 wraps to 12", false, QColor::fromHsv(350, 200, 200), 1, 0, 0, {12, 200, 200}},
        {"hue 10 - 22 wraps to 348", false, QColor::fromHsv(10, 200, 200), -1, 0, 0, {348, 200, 200}},
        {"saturation and value move by 15, value stops at 255", false, QColor::fromHsv(100, 100, 250), 0, 1, 1,
         {100, 115, 255}},
        {"the size of a step does not matter", false, QColor::fromHsv(100, 100, 100), 0, -5, 0, {100, 85, 100}},
        {"red 250 + 15 stops at 255", true, QColor(250, 100, 100), 1, 0, 0, {255, 100, 100}},
        {"red 10 - 15 stops at 0, no wrap in RGB", true, QColor(10, 100, 100), -1, 0, 0, {0, 100, 100}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig;
        rig.Start();
        if (c.rgb)
            rig.panel->GetRgbAction()->trigger();
        rig.panel->SetBasicColor(c.start);
        emit rig.canvas->painter()->ColorValueChanged(c.dHue, c.dSat, c.dLum);
        EXPECT_EQ(rig.Boxes(), c.boxes);
        QColor const built = c.rgb ? QColor(c.boxes[0], c.boxes[1], c.boxes[2])
                                   : QColor::fromHsv(c.boxes[0], c.boxes[1], c.boxes[2]);
        EXPECT_EQ(rig.Colour().rgb(), built.rgb()) << "the move reaches the colour";
        EXPECT_EQ(rig.PaintColor(), qcolor_to_color(built));
    }
}

TEST(ColorPanel, TheKeyboardStepFollowsTheAdjustSensitivityPreference)
{
    std::pair<char const*, float> const cases[] = {{"5", 0.06f}, {"0.5", 0.1f}, {"1", 0.1f},
                                                   {"10", 0.01f}, {"12", 0.01f}};
    PanelRig rig;
    for (auto const& [setting, fraction] : cases) {
        Settings().setValue("palette/adjust_color_sensitivity", setting);
        rig.panel->ReadPreferences();
        EXPECT_FLOAT_EQ(rig.panel->GetKeyboardStepFraction(), fraction) << setting;
    }
}

TEST(ColorPanel, AtBaseScaleTheSliderBlockTurnsNarrowBelow184PixelsAndSetsTheMinimumHeight)
{
    PanelRig rig;
    rig.Start();
    // The form's own minimum width is for the floating dock; a style sheet
    // or a docked area may make the panel narrower.
    rig.panel->setMinimumWidth(0);
    struct Case
    {
        int width;
        bool selector;
        int mode;
        int minimumHeight;
    };
    Case const cases[] = {{183, true, 1, 140}, {184, true, 2, 140}, {300, true, 2, 140},
                          {183, false, 1, 128}, {184, false, 2, 78}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.selector ? " with" : " without") << " a selector");
        if (!c.selector && rig.panel->IsSelectorShown()) {
            rig.panel->GetSlidersAction()->trigger();
            rig.panel->GetCircleAction()->trigger();
        }
        ASSERT_EQ(rig.panel->IsSelectorShown(), c.selector);
        rig.panel->resize(c.width, 400);
        rig.panel->UpdateLayout(false);
        EXPECT_EQ(rig.panel->GetLayoutMode(), c.mode);
        bool const narrow = c.mode == 1;
        EXPECT_EQ(rig.ui->sliderHueRed->isHidden(), narrow);
        EXPECT_EQ(rig.ui->spinboxHueRed->IsValueBarVisible(), narrow);
        EXPECT_EQ(rig.ui->horizontalLayoutSliders->direction(),
                  narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        EXPECT_EQ(rig.panel->minimumHeight(), c.minimumHeight);
    }

    // At twice the scale the limit and the heights double.
    ScopedDpi restore;
    DpiManager::GetInstance().SetDpiMultiplier(2.0f);
    rig.panel->resize(367, 400);
    rig.panel->UpdateLayout(false);
    EXPECT_EQ(rig.panel->GetLayoutMode(), 1);
    EXPECT_EQ(rig.panel->minimumHeight(), 256);
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
    EXPECT_EQ(rig.panel->minimumHeight(), 78) << "the DPI change lays the panel out again, wide";
}

TEST(ColorPanel, TheTitlebarMenuNeverLeavesNeitherSlidersNorASelector)
{
    PanelRig rig;
    rig.Start();
    QAction* const sliders = rig.panel->GetSlidersAction();
    QAction* const circle = rig.panel->GetCircleAction();

    // Re-choosing the shown selector without sliders keeps the view.
    circle->trigger();
    EXPECT_TRUE(circle->isChecked());
    EXPECT_TRUE(rig.panel->IsSelectorShown());
    EXPECT_FALSE(rig.panel->GetHslAction()->isEnabled()) << "no sliders and no classic selector";

    sliders->trigger();
    EXPECT_FALSE(rig.ui->frameSliders->isHidden());
    EXPECT_TRUE(rig.ui->widgetColorButtons->isHidden()) << "the FG button hides beside a selector";
    EXPECT_TRUE(rig.panel->GetHslAction()->isEnabled());

    // With sliders, re-choosing it removes the selector and the FG button shows.
    circle->trigger();
    EXPECT_EQ(rig.panel->GetSelectorType(), PanelGradients::SELECTOR_NONE);
    EXPECT_FALSE(circle->isChecked());
    EXPECT_FALSE(rig.panel->IsSelectorShown());
    EXPECT_FALSE(rig.ui->widgetColorButtons->isHidden());
    EXPECT_FALSE(rig.ui->spacerWidget->isHidden());

    // Now the sliders cannot go.
    sliders->trigger();
    EXPECT_TRUE(sliders->isChecked());
    EXPECT_FALSE(rig.ui->frameSliders->isHidden());

    // The square selector follows the colour model on its channel.
    rig.panel->GetSquareAction()->trigger();
    EXPECT_NE(dynamic_cast<ColorSelectorClassicH*>(rig.panel->GetSelector()), nullptr);
    EXPECT_TRUE(rig.panel->GetChannelAction(0)->isEnabled());
    EXPECT_EQ(rig.panel->GetChannelAction(0)->text(), "Hue");
    rig.panel->GetRgbAction()->trigger();
    EXPECT_NE(dynamic_cast<ColorSelectorClassicR*>(rig.panel->GetSelector()), nullptr);
    EXPECT_EQ(rig.panel->GetChannelAction(0)->text(), "Red");
    rig.panel->GetChannelAction(1)->trigger();
    EXPECT_NE(dynamic_cast<ColorSelectorClassicG*>(rig.panel->GetSelector()), nullptr);
    rig.panel->GetHslAction()->trigger();
    EXPECT_NE(dynamic_cast<ColorSelectorClassicS*>(rig.panel->GetSelector()), nullptr);
    EXPECT_EQ(rig.panel->GetSelector()->GetColor().rgb(), rig.Colour().rgb());
}

TEST(ColorPanel, WithoutATitlebarTheSelectorRowStaysAndTheLayoutIsLeftAlone)
{
    PanelRig rig({}, false);
    rig.Start();
    EXPECT_EQ(rig.panel->GetCircleAction(), nullptr);
    EXPECT_FALSE(rig.ui->frameRGBHSL->isHidden());
    int const mode = rig.panel->GetLayoutMode();
    rig.panel->resize(100, 400);
    rig.panel->UpdateLayout(true);
    EXPECT_EQ(rig.panel->GetLayoutMode(), mode);
}

TEST(ColorPanel, ASpinBoxEditBuildsTheColourOnceAndAModelSwitchKeepsTheColour)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SetBasicColor(QColor(200, 40, 90));
    QSignalSpy changes(rig.panel, &PanelGradients::ParametersChanged);
    rig.ui->spinboxHueRed->setValue(120);
    EXPECT_EQ(changes.count(), 1);
    QColor const edited = QColor::fromHsv(120, QColor(200, 40, 90).hsvSaturation(), QColor(200, 40, 90).value());
    EXPECT_EQ(rig.Colour().rgb(), edited.rgb());

    changes.clear();
    rig.panel->GetRgbAction()->trigger();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rig.Colour().rgb(), edited.rgb());
    EXPECT_EQ(rig.Boxes(), (std::vector<int>{edited.red(), edited.green(), edited.blue()}));
    EXPECT_EQ(rig.ui->spinboxHueRed->maximum(), 255);
    EXPECT_EQ(rig.ui->spinboxHueRed->toolTip(), "Red");
    rig.panel->GetHslAction()->trigger();
    EXPECT_EQ(rig.Colour().rgb(), edited.rgb());
    EXPECT_EQ(rig.ui->spinboxHueRed->maximum(), 359);
    // The first edit after the switches is the user's.
    rig.ui->spinboxLumBlue->setValue(50);
    EXPECT_EQ(rig.Colour().value(), 50);
}

TEST(ColorPanel, AGreysHueLeavesNoStaleSetByProgramFlagSoTheNextHueEditCounts)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SetBasicColor(QColor(255, 0, 0));
    rig.panel->SetBasicColor(QColor(128, 128, 128)); // hue -1, shown as the 0 the box already holds
    ASSERT_EQ(rig.ui->spinboxHueRed->value(), 0);
    rig.ui->spinboxSatGreen->setValue(200); // a red of hue 0 again: the box holds 0 still
    ASSERT_EQ(rig.Colour().hsvHue(), 0);
    rig.ui->spinboxHueRed->setValue(120);
    EXPECT_EQ(rig.Colour().hsvHue(), 120);
    EXPECT_EQ(rig.PaintColor(), qcolor_to_color(QColor::fromHsv(120, 200, 128)));
}

TEST(ColorPanel, SettingTheColourWithoutUndoLeavesTheRecordingSwitchAsItWas)
{
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording on" : "recording off");
        PanelRig rig;
        rig.Start();
        Actions* const actions = rig.canvas->painter()->GetActions();
        if (!recording)
            actions->CreateNewActions(false);
        rig.panel->SetBasicColorWithoutUndo(QColor(1, 2, 3));
        rig.Settle();
        EXPECT_EQ(rig.Colour(), QColor(1, 2, 3));
        EXPECT_EQ(actions->CanCreateNewActions(), recording);
        rig.panel->SetGradientWithoutUndo(hue_gradient({30}));
        rig.Settle();
        EXPECT_EQ(actions->CanCreateNewActions(), recording);
        EXPECT_TRUE(rig.panel->GetGradient() == hue_gradient({30}));
        if (!recording)
            actions->CreateNewActions(true);
    }
}

TEST(ColorPanel, ColoursFromOtherThreadsLandOnTheGuiThread)
{
    PanelRig rig;
    rig.Start();
    PanelGradients* const panel = rig.panel;
    Gradient const shades = hue_gradient({200}, 100);
    rig.canvas->Run([panel, shades] {
        panel->SetBasicColor(QColor(7, 8, 9));
        panel->SetGradient(shades);
    });
    ASSERT_TRUE(process_events_until([&] { return rig.panel->GetGradient() == shades; }));
    EXPECT_EQ(rig.Colour(), QColor(7, 8, 9));
    EXPECT_TRUE(rig.ui->buttonUseGradient->isChecked()) << "the gradient came last";
}

// Gradient mode, driven from code as nothing in the window shows it.

TEST(GradientEditing, PressingStopsSelectsAndTogglesTheirActiveState)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SwitchOnGradient();
    auto active = [&](int i) -> bool { return rig.panel->GetGradient().mColorsActive[i]; };
    auto press = [&](int i) { emit rig.ui->stops[i]->pressed(); };
    auto doubleClick = [&](int i) {
        press(i);
        emit rig.ui->stops[i]->MouseDoubleClicked();
    };
    ASSERT_EQ(rig.panel->GetSelectedStop(), 0);
    ASSERT_TRUE(active(0));

    press(0);
    EXPECT_FALSE(active(0)) << "the selected stop goes inactive";
    EXPECT_FALSE(rig.ui->checks[0]->isChecked());
    press(0);
    EXPECT_TRUE(active(0)) << "and active again";
    EXPECT_TRUE(rig.ui->checks[0]->isChecked());

    // An inactive stop that is not selected is selected and made active.
    press(3);
    press(3);
    press(0);
    ASSERT_FALSE(active(3));
    press(3);
    EXPECT_TRUE(active(3));
    EXPECT_EQ(rig.panel->GetSelectedStop(), 3);
    EXPECT_TRUE(rig.ui->stops[3]->isChecked());
    EXPECT_FALSE(rig.ui->stops[0]->isChecked());

    doubleClick(3);
    EXPECT_TRUE(active(3)) << "a double-click on the selected stop ends where it began";
    doubleClick(5);
    EXPECT_EQ(rig.panel->GetSelectedStop(), 5);
    EXPECT_FALSE(active(5)) << "on another stop it ends selected and inactive";
}

TEST(GradientEditing, TheGradientSelectorChangesOnlyTheSelectedStop)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SwitchOnGradient();
    emit rig.ui->stops[2]->pressed();
    Gradient const before = rig.panel->GetGradient();
    emit rig.ui->colorSelectorG->ColorChanged(QColor(10, 200, 30));
    Gradient const after = rig.panel->GetGradient();
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        EXPECT_EQ(after.mColorsActive[i], before.mColorsActive[i]) << i;
        if (i != 2) {
            EXPECT_EQ(after.mColors[i], before.mColors[i]) << i;
        }
    }
    EXPECT_EQ(after.mColors[2].rgb(), QColor(10, 200, 30).rgb());
    EXPECT_EQ(rig.ui->stops[2]->GetColor().rgb(), QColor(10, 200, 30).rgb());
}

TEST(GradientEditing, AControlDragOfOneStopOntoAnotherSwapsThemAPlainOneCopies)
{
    for (bool control : {true, false}) {
        SCOPED_TRACE(control ? "control-drag" : "plain drag");
        PanelRig rig;
        rig.Start();
        rig.panel->SetGradient(hue_gradient({0, 40, 80, 120, 160, 200, 240, 280, 320}));
        emit rig.ui->stops[4]->pressed();
        emit rig.ui->stops[4]->pressed(); // inactive now, to see the drop switch it on
        emit rig.ui->stops[0]->pressed();
        ASSERT_FALSE(rig.panel->GetGradient().mColorsActive[4]);
        QColor const zero = rig.panel->GetGradient().mColors[0];
        QColor const four = rig.panel->GetGradient().mColors[4];

        // The stop takes the dragged colour as a drop makes it; the drop is
        // handed on with the source and modifiers the drag reports.
        rig.ui->stops[4]->SetColor(zero);
        ASSERT_TRUE(colors_match(rig.panel->GetGradient().mColors[4], zero));
        rig.panel->OnStopColorDropped(4, four, rig.ui->stops[0], control ? Qt::ControlModifier : Qt::NoModifier);

        Gradient const after = rig.panel->GetGradient();
        EXPECT_TRUE(colors_match(after.mColors[4], zero));
        EXPECT_TRUE(colors_match(after.mColors[0], control ? four : zero));
        EXPECT_TRUE(after.mColorsActive[4]);
        EXPECT_EQ(rig.panel->GetSelectedStop(), 4);
        EXPECT_TRUE(rig.ui->stops[4]->isChecked());
    }
}

TEST(GradientEditing, TheDialsShiftEveryStopWrappingHueBy359AndClampingSaturation)
{
    struct Case
    {
        char const* dial;
        int from;
        int to;
        int delta;
    };
    Case const cases[] = {{"dialHue", 50, 60, 10},  {"dialHue", 100, 0, -1}, {"dialHue", 99, 0, 0},
                          {"dialHue", 0, 100, 1},   {"dialHue", 60, 50, -10}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        PanelRig rig;
        rig.Start();
        rig.panel->SetGradient(hue_gradient({355, 0, 100, 200, 300, 5, 350, 180, 90}));
        rig.ui->dialHue->setValue(c.from);
        Gradient const before = rig.panel->GetGradient();
        rig.ui->dialHue->setValue(c.to);
        Gradient const after = rig.panel->GetGradient();
        for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
            int expected = before.mColors[i].hslHue() + c.delta;
            if (expected < 0)
                expected += 359;
            else if (expected >= 360)
                expected -= 359;
            EXPECT_EQ(after.mColors[i].hslHue(), expected) << "stop " << i;
            EXPECT_EQ(after.mColors[i].alpha(), 255);
        }
    }
    // A stop at 355 turned by 10 lands on 6.
    PanelRig rig;
    rig.Start();
    rig.panel->SetGradient(hue_gradient({355}));
    rig.ui->dialHue->setValue(60);
    EXPECT_EQ(rig.panel->GetGradient().mColors[0].hslHue(), 6);

    // Saturation: twice the turn, clamped to 0..255.
    rig.panel->SetGradient(hue_gradient({100}, 200));
    rig.ui->dialSat->setValue(55);
    EXPECT_EQ(rig.panel->GetGradient().mColors[0].hslSaturation(), 210);
    rig.ui->dialSat->setValue(100);
    EXPECT_EQ(rig.panel->GetGradient().mColors[0].hslSaturation(), 255);
    rig.panel->SetGradient(hue_gradient({100}, 20));
    rig.ui->dialSat->setValue(60);
    EXPECT_EQ(rig.panel->GetGradient().mColors[0].hslSaturation(), 0);
    // Lightness the same way.
    rig.ui->dialLum->setValue(55);
    EXPECT_EQ(rig.panel->GetGradient().mColors[0].lightness(), 138);
}

TEST(GradientEditing, TimingLengthAndTheColourTableReachThePalette)
{
    PanelRig rig([](Settings&) {});
    Palette* const palette = rig.palette;
    ParameterFloat* const speed = palette->mParameters.GetFloat(Ids::GRADIENT_SPEED);
    ASSERT_FALSE(speed->mpRangeMap->mInFrom == 1.0f && speed->mpRangeMap->mInTo == 10.0f);
    rig.Start();
    rig.Settle();
    EXPECT_EQ(speed->mpRangeMap->mInFrom, 1.0f);
    EXPECT_EQ(speed->mpRangeMap->mInTo, 10.0f);
    EXPECT_FLOAT_EQ(speed->GetInputValue(), 3.0f) << "the panel's gradient length";

    Gradient g = hue_gradient({0, 60, 120});
    g.mUseTime = true;
    g.mTimeValue = 7;
    rig.panel->SetGradient(g);
    // The palette is the painter thread's: its settings land there.
    rig.Settle();
    EXPECT_TRUE(palette->mParameters.GetBool(Ids::USE_GRADIENT)->mValue);
    EXPECT_FLOAT_EQ(speed->GetInputValue(), 7.0f);
    EXPECT_EQ(rig.ui->spinboxTimeValue->value(), 7);
    EXPECT_EQ(rig.ui->sliderTimeValue->value(), 7);

    rig.ui->checkboxUseGradientTiming->setChecked(false);
    EXPECT_FALSE(rig.ui->sliderTimeValue->isEnabled());
    EXPECT_FALSE(rig.ui->spinboxTimeValue->isEnabled());
    rig.Settle();
    EXPECT_FALSE(palette->mParameters.GetBool(Ids::USE_GRADIENT_TIMING)->mValue);
    EXPECT_FALSE(rig.panel->GetGradient().mUseTime);

    rig.ui->checkboxUseGradientTiming->setChecked(true);
    rig.ui->spinboxTimeValue->setValue(4);
    EXPECT_FLOAT_EQ(rig.panel->GetGradient().mTimeValue, 4.0f);
    rig.Settle();
    EXPECT_FLOAT_EQ(speed->GetInputValue(), 4.0f);

    // The table holds the gradient as drawn across it.
    rig.Settle();
    Gradient const drawn = rig.panel->GetGradient();
    QImage expected(Palette::COLOR_COUNT, 1, QImage::Format_ARGB32_Premultiplied);
    drawn.Draw(&expected, false);
    std::vector<ColorA8> table;
    rig.canvas->Run([&] { table = palette->mColors; });
    ASSERT_EQ(table.size(), std::size_t(Palette::COLOR_COUNT));
    for (int x : {0, 1, 400, 1599, 2400, Palette::COLOR_COUNT - 1})
        EXPECT_EQ(AtomicColorA8::Pack(table[x]), expected.pixel(x, 0)) << x;

    // Back to the colour: the parameter follows.
    rig.panel->SetBasicColor(Qt::red);
    EXPECT_FALSE(palette->mParameters.GetBool(Ids::USE_GRADIENT)->mValue);
    EXPECT_FALSE(rig.ui->panelBasicColor->isHidden());
    EXPECT_TRUE(rig.ui->panelGradient->isHidden());
}

TEST(GradientEditing, ColourClicksInGradientModeGoToTheSelectedStop)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SwitchOnGradient();
    emit rig.ui->stops[6]->pressed();
    QColor const basic = rig.Colour();
    rig.panel->OnColorClicked(QColor(1, 250, 3));
    EXPECT_EQ(rig.panel->GetGradient().mColors[6].rgb(), QColor(1, 250, 3).rgb());
    EXPECT_EQ(rig.panel->GetCurrentColor().rgb(), QColor(1, 250, 3).rgb());
    EXPECT_EQ(rig.Colour(), basic);
}

TEST(GradientEditing, FlipAndRotateMoveTheStops)
{
    PanelRig rig;
    rig.Start();
    Gradient const start = hue_gradient({0, 40, 80, 120, 160, 200, 240, 280, 320});
    rig.panel->SetGradient(start);
    rig.ui->buttonFlip->click();
    EXPECT_EQ(rig.panel->GetGradient().mColors[0], start.mColors[8]);
    rig.ui->buttonFlip->click();
    rig.ui->buttonRotate->click();
    EXPECT_EQ(rig.panel->GetGradient().mColors[0], start.mColors[8]);
    EXPECT_EQ(rig.panel->GetGradient().mColors[1], start.mColors[0]);
    EXPECT_EQ(rig.ui->stops[1]->GetColor().rgb(), start.mColors[0].rgb());
}

TEST(GradientEditing, StoredGradientsAreSavedChosenAndRemovedOnlyAfterAYes)
{
    PanelRig rig;
    rig.Start();
    GradientsModel* const model = rig.panel->GetGradientsModel();
    ASSERT_EQ(model->rowCount(), 0);
    rig.panel->SetGradient(hue_gradient({10, 20}));
    rig.ui->buttonSaveGradient->click();
    rig.ui->buttonSaveGradient->click();
    ASSERT_EQ(model->rowCount(), 2) << "saving the same gradient twice gives two rows";
    QDir const folder(get_data_location() + "/Gradients");
    EXPECT_EQ(folder.entryList({"*.png"}, QDir::Files).size(), 2);

    // Choosing a row brings its gradient.
    rig.panel->SetBasicColor(Qt::blue);
    rig.panel->SetGradient(hue_gradient({300}));
    QMetaObject::invokeMethod(rig.panel, "GradientsViewSelectionChanged", Q_ARG(int, 1));
    EXPECT_TRUE(rig.panel->GetGradient() == hue_gradient({10, 20}));
    QMetaObject::invokeMethod(rig.panel, "GradientsViewSelectionChanged", Q_ARG(int, 5));
    EXPECT_TRUE(rig.panel->GetGradient() == hue_gradient({10, 20})) << "a row outside the model is ignored";

    int asked = 0;
    int answer = DialogQuestion::No;
    DialogQuestion::Answerer const previous = DialogQuestion::SetAnswerer([&](DialogQuestion const& q) {
        ++asked;
        EXPECT_EQ(q.GetText(), "Are you sure you want to delete the gradient?");
        return answer;
    });
    rig.ui->buttonRemoveGradient->click();
    EXPECT_EQ(asked, 0) << "nothing selected, nothing asked";
    rig.ui->gradientsView->setCurrentIndex(model->index(0, 0));
    rig.ui->buttonRemoveGradient->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model->rowCount(), 2);
    answer = DialogQuestion::Yes;
    rig.ui->buttonRemoveGradient->click();
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(folder.entryList({"*.png"}, QDir::Files).size(), 1);
    DialogQuestion::SetAnswerer(previous);
}

TEST(GradientAction, UndoShowsTheOldGradientInThePanelAndRecordsNoNewStep)
{
    PanelRig rig;
    rig.Start();
    Gradient const before = hue_gradient({20});
    Gradient const after = hue_gradient({220});
    rig.panel->SetGradient(after);
    auto* const action = new ActionChangeGradient(rig.panel, true);
    action->SetGradientOld(before);
    action->SetGradientNew(after);
    Actions* const actions = rig.canvas->painter()->GetActions();
    rig.canvas->Run([&] { actions->Add(action); });
    rig.panel->SetBasicColor(Qt::red);
    rig.canvas->Run([&] { actions->Undo(); });
    ASSERT_TRUE(process_events_until([&] { return rig.panel->GetGradient() == before; }));
    EXPECT_TRUE(rig.ui->buttonUseGradient->isChecked());
    // The colour-table drawing queued meanwhile runs with recording off, as
    // it was queued: once it is done, recording is on again.
    rig.Settle();
    EXPECT_TRUE(actions->CanCreateNewActions());
    bool redo = false, undo = true;
    rig.canvas->Run([&] {
        redo = actions->CanRedo();
        undo = actions->CanUndo();
    });
    EXPECT_TRUE(redo) << "no new step cut the redo";
    EXPECT_FALSE(undo);
    rig.canvas->Run([&] { actions->Redo(); });
    ASSERT_TRUE(process_events_until([&] { return rig.panel->GetGradient() == after; }));
}

TEST(GradientEditing, AGradientsFolderThatCannotBeMadeIsReportedAndThePanelGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the data folder should be: nothing can be made under it.
    QString const blocked = dir.filePath("data");
    write_file(blocked, "not a folder");
    ScopedEnv data("VELLORA_DATA_DIR", blocked.toUtf8());
    MessageCapture capture;
    PanelRig rig;
    rig.Start();
    std::vector<MessageCapture::Message> const messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString("Unable to create the Gradients directory '%1'").arg(blocked + "/Gradients"));
    EXPECT_EQ(rig.panel->GetGradientsModel()->rowCount(), 0);
    EXPECT_EQ(rig.Colour(), QColor("#1765B3"));
}

TEST(ColorPanel, AnInvalidColourOnlyLeavesGradientModeAndTheBgButtonSwapsWithTheFg)
{
    PanelRig rig;
    rig.Start();
    rig.panel->SwitchOnGradient();
    ColorA8 const paint = rig.PaintColor();
    rig.panel->SetBasicColor(QColor());
    EXPECT_TRUE(rig.ui->buttonUseColor->isChecked());
    EXPECT_EQ(rig.Colour(), QColor("#1765B3"));
    EXPECT_EQ(rig.PaintColor(), paint);

    QSignalSpy clicked(rig.panel, &PanelGradients::ColorClicked);
    rig.ui->colorBg->click();
    EXPECT_EQ(rig.Colour().rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(rig.ui->colorBg->GetColor(), QColor("#1765B3"));
    EXPECT_EQ(rig.PaintColor(), qcolor_to_color(QColor(Qt::black)));
    EXPECT_EQ(clicked.count(), 1);
}

// The first slider model builds hue, saturation and value; it used to be
// labelled lightness, so L 128 giving a dark red and L 255 the pure hue
// looked wrong. Every name of its third channel says what it builds.
TEST(ColorPanel, TheSliderModelIsNamedForTheValueItBuilds)
{
    PanelRig rig;
    rig.Start();
    struct Case
    {
        int hue, saturation, third;
        QColor built;
    };
    Case const cases[] = {
        {0, 255, 128, QColor(128, 0, 0)},
        {0, 255, 255, QColor(255, 0, 0)},
        {120, 0, 255, QColor(255, 255, 255)},
        {240, 255, 0, QColor(0, 0, 0)},
    };
    for (Case const& c : cases) {
        rig.ui->spinboxHueRed->setValue(c.hue);
        rig.ui->spinboxSatGreen->setValue(c.saturation);
        rig.ui->spinboxLumBlue->setValue(c.third);
        EXPECT_EQ(rig.Colour().rgb(), c.built.rgb()) << c.hue << " " << c.saturation << " " << c.third;
    }
    EXPECT_EQ(rig.ui->labelLumBlue->text(), "V");
    EXPECT_EQ(rig.ui->labelLumBlue->toolTip(), "Value | Blue");
    EXPECT_EQ(rig.ui->spinboxLumBlue->toolTip(), "Value");
    EXPECT_EQ(rig.ui->radioButtonLB->text(), "V");
    EXPECT_EQ(rig.ui->buttonRGBHSL->toolTip(), "HSV | RGB");
    EXPECT_EQ(rig.panel->GetHslAction()->text(), "HSV");
    EXPECT_EQ(rig.panel->GetChannelAction(2)->text(), "Value");
}
