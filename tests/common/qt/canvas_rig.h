#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "common/painter/painter_aquarelle.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/canvas/glwidget.h"
#include "run_on_thread.h"
#include "test_support.h"

// A canvas whose core set-up makes a small artwork, so the tests stay quick.
inline std::unique_ptr<GLWidget> make_canvas(std::function<void(PainterAquarelle*, bool)> setup = {})
{
    auto widget = std::make_unique<GLWidget>();
    PainterAquarelle* const painter = widget->GetPainter();
    if (!setup)
        setup = [](PainterAquarelle* p, bool fallback) {
            if (fallback)
                p->SetupPainterCore(100, 100);
            else
                p->SetupPainterCore(240, 180);
        };
    widget->mSetupPainterCore = [painter, setup](bool fallback) { setup(painter, fallback); };
    return widget;
}

// The canvas shown on its own, its core set up.
inline std::unique_ptr<GLWidget> shown_canvas(int width = 160, int height = 120)
{
    std::unique_ptr<GLWidget> widget = make_canvas();
    widget->resize(width, height);
    widget->show();
    EXPECT_TRUE(process_events_until([&] { return widget->IsCoreInitialized(); }, 60000));
    // The fit made before the view had a size lands with the first resize;
    // a view change a test makes earlier would be undone by it.
    if (Viewport* const viewport = widget->GetPainter()->GetViewport()) {
        EXPECT_TRUE(process_events_until(
            [&] {
                bool sized = false;
                run_on_thread(viewport->thread(), [&] { sized = viewport->mWidth == width && viewport->mHeight == height; });
                return sized;
            },
            60000));
    }
    return widget;
}
