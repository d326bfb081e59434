#include <gtest/gtest.h>

#include <thread>

#include "common/painter/images/palette.h"
#include "painter_rig.h"
#include "settings/settings.h"

namespace {

TEST(PainterQueue, BeforeMainLoopWorkRunsAtTheNextPassAndNestsOnlyWithRunNow)
{
    TestPainter painter;
    install_core(painter, 8, 8);
    std::vector<int> ran;
    painter.ExecBeforeMainLoop([&] {
        ran.push_back(1);
        painter.ExecBeforeMainLoop([&ran] { ran.push_back(2); }, true);
        painter.ExecBeforeMainLoop([&ran] { ran.push_back(3); }, false);
    }, false);
    EXPECT_TRUE(ran.empty());
    painter.MainLoop();
    // With runNow it ran nested; without, it waits for the next pass.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    painter.MainLoop();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(PainterQueue, PaletteChangesFromAnotherThreadLandAtTheBrushStep)
{
    TestPainter painter;
    install_core(painter, 8, 8);
    std::thread gui([&painter] {
        ParameterBool* const use = painter.GetPalette()->mParameters.GetBool(PaletteParameterIds::USE_GRADIENT);
        use->mValue = true;
        use->OnChange();
    });
    gui.join();
    EXPECT_FALSE(painter.GetPalette()->mUseGradient);
    painter.MainLoop();
    EXPECT_TRUE(painter.GetPalette()->mUseGradient);
}

TEST(PainterInput, ColourTracingTakesColoursAboveAlphaFive)
{
    {
        Settings settings;
        settings.BeginGroup("palette");
        settings.setValue("tracing_size", 0);
        settings.endGroup();
    }
    struct Row
    {
        unsigned char alpha;
        bool tracing;
        bool picked;
    };
    for (Row const row : {Row{5, true, false}, Row{6, true, true}, Row{200, false, false}}) {
        TestPainter painter;
        install_core(painter, 8, 8);
        auto* const layer = dynamic_cast<LayerBitmap*>(painter.GetLayerManager()->GetCurrentLayer());
        layer->mpImage->Fill(ColorA8(0, 0, row.alpha, row.alpha));
        layer->SetReferential(true);
        layer->UpdateParameters();
        painter.SetEnabledColorTracing(row.tracing);
        int picks = 0;
        QColor picked;
        painter.mSetBasicColorFunc = [&](QColor const& c) {
            ++picks;
            picked = c;
        };
        Mouse mouse;
        mouse.Press(3, 3);
        mouse.SetButtons(Mouse::LEFT_BUTTON);
        painter.MousePress(mouse);
        EXPECT_EQ(picks, row.picked ? 1 : 0) << int(row.alpha);
        if (row.picked) {
            EXPECT_EQ(picked.red(), 255);
        }
        // Outside the canvas nothing is picked.
        mouse.Press(-1, 20);
        painter.MousePress(mouse);
        EXPECT_EQ(picks, row.picked ? 1 : 0);
    }
    Settings settings;
    settings.BeginGroup("palette");
    settings.remove("tracing_size");
    settings.endGroup();
}

} // namespace
