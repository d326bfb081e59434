#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_wet.h"
#include "common/core/dpi_manager.h"
#include "common/qt/toolkit/dock_widget.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/tools/panel_controls.h"
#include "main_window_rig.h"
#include "scoped_dpi.h"
#include "settings/settings.h"

// A painter on a thread of its own whose tool manager holds the real
// watercolour brushes (without engines), and the tool options panel in a
// dock with a title bar, at 72 DPI. The panel is initialised by Start, so a
// test can prepare the brushes and the settings first.
struct OptionsRig
{
    OptionsRig()
    {
        Settings().clear();
        qputenv("VELLORA_DATA_DIR", mData.path().toLocal8Bit());
        canvas = std::make_unique<TestCanvas>(nullptr);
        canvas->SetUpCore();
        painter = canvas->painter();
        canvas->Run([this] {
            Painter& p = *painter;
            p.mArtwork.mpAquarelleTools[0] = std::make_unique<BrushAquarellePaintWatercolor>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[1] = std::make_unique<BrushAquarellePaintAcrylic>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[2] = std::make_unique<BrushAquarellePaintInk>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[3] = std::make_unique<BrushAquarellePaintPencil>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[4] = std::make_unique<BrushAquarellePaintPastel>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[5] = std::make_unique<BrushAquarellePaintMarker>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[6] = std::make_unique<BrushAquarellePaintAirbrush>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[7] = std::make_unique<BrushAquarelleSmudge>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[8] = std::make_unique<BrushAquarelleEraser>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[9] = std::make_unique<BrushAquarelleBlend>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[10] = std::make_unique<BrushAquarelleBlow>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[11] = std::make_unique<BrushAquarelleWet>(p.GetMouse(), 64, 48, p.GetPalette());
            p.mArtwork.mpAquarelleTools[12] = std::make_unique<BrushAquarelleDry>(p.GetMouse(), 64, 48, p.GetPalette());
            for (int id = ToolId::AQUARELLE_PAINT_WATERCOLOR; id <= ToolId::AQUARELLE_DRY; ++id)
                p.GetBrushManager()->AddTool(ToolId::Enum(id), p.GetAquarelleTool(ToolId::Enum(id)));
        });
        window = std::make_unique<QMainWindow>();
        dock = new DockWidget("DockProperties", "Properties", window.get());
        dock->SetTitlebarWidget(new TitlebarWidget(dock));
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        // A child of the dock but not its content: the tests size it.
        panel = new PanelControls(dock);
    }

    ~OptionsRig()
    {
        window.reset();
        canvas.reset();
        qunsetenv("VELLORA_DATA_DIR");
    }

    // Shows the dock at the panel width and initialises the panel.
    void Start(int width = 300, int height = 500)
    {
        window->resize(width + 400, height + 100);
        window->show();
        panel->resize(width, height);
        panel->SetPainter(painter);
        panel->PainterInitializationFinished();
        Settle();
        panel->resize(width, height);
        Settle();
    }

    // Lets the posts between the threads run out.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            canvas->Run([] {});
        }
        QCoreApplication::processEvents();
    }

    BrushAquarelle* Brush(ToolId::Enum id) const { return painter->GetAquarelleTool(id); }

    QTemporaryDir mData;
    ScopedDpi mDpi{ScopedDpi::Base};
    std::unique_ptr<TestCanvas> canvas;
    PainterAquarelle* painter = nullptr;
    std::unique_ptr<QMainWindow> window;
    DockWidget* dock = nullptr;
    PanelControls* panel = nullptr;
};
