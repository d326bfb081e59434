#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QUrl>

#include "animation/animation_manager.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/core/paths.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/colors/panel_colors.h"
#include "main_window_rig.h"
#include "message_capture.h"
#include "scoped_env.h"
#include "test_support.h"

namespace {

// Receives the URLs the window hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler("file", this, "Open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }

    std::vector<QUrl> mUrls;

public slots:
    void Open(QUrl const& url) { mUrls.push_back(url); }
};

// The core with a current layer of the type.
void make_current(TestCanvas& canvas, LayerType::Enum type)
{
    canvas.Run([&canvas, type] {
        LayerManager* const layers = canvas.painter()->GetLayerManager();
        Layer* layer = nullptr;
        if (type == LayerType::EDITABLE)
            layer = layers->AddNewLayerEditable();
        else if (type == LayerType::CORONA)
            layer = layers->AddNewLayerCorona();
        else if (type == LayerType::FLUID)
            layer = layers->AddNewLayerFluid();
        else
            layer = layers->AddNewLayerBitmap(ColorA8(255, 255, 255, 255));
        layers->SelectLayer(layer->GetId(), true);
    });
}

QStringList entries_of(QString const& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

TEST(MainWindowCanvasCommands, FiltersAndRasterisingTellWhichLayersTheyTake)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    struct Case
    {
        LayerType::Enum type;
        void (MainWindow::*command)();
        char const* message; // null: nothing is shown
    };
    char const* const filters = "Filters can be applied only on bitmap layers.";
    char const* const rasterise = "Only vector layers can be rasterized.";
    std::vector<Case> const cases = {
        {LayerType::EDITABLE, &MainWindow::EffectGlow, filters},
        {LayerType::FLUID, &MainWindow::EffectBlur, filters},
        {LayerType::CORONA, &MainWindow::EffectGlow, filters},
        {LayerType::BITMAP, &MainWindow::EffectGlow, nullptr},
        {LayerType::BITMAP, &MainWindow::EffectBlur, nullptr},
        {LayerType::BITMAP, &MainWindow::ConvertLayerToBitmap, rasterise},
        {LayerType::CORONA, &MainWindow::ConvertLayerToBitmap, rasterise},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.type));
        make_current(*rig.canvas, c.type);
        MessageCapture messages;
        (rig.window.get()->*c.command)();
        rig.canvas->Run([] {});
        process_events_until([] { return false; }, 50);
        if (c.message) {
            ASSERT_TRUE(messages.WaitFor(1));
            EXPECT_EQ(messages.Messages()[0].text, c.message);
        } else {
            EXPECT_TRUE(messages.Messages().empty());
        }
    }
}

TEST(MainWindowCanvasCommands, PaletteClickWhileThePickerIsSelectedReturnsToTheLastPaintBrush)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    ToolManager* const tools = rig.canvas->painter()->GetBrushManager();
    ToolId::Enum const lastPaint = tools->mLastPaintId.load();
    struct Case
    {
        bool automatic;
        ToolId::Enum expected;
    };
    for (Case const c : {Case{true, lastPaint}, Case{false, ToolId::PICK_COLOR}}) {
        SCOPED_TRACE(c.automatic);
        Settings().setValue("tools/automatic_brush_selection", c.automatic);
        tools->SelectBrush(ToolId::PICK_COLOR);
        rig.window->OnPaletteColorClicked();
        EXPECT_EQ(tools->mSelectedId.load(), c.expected);
    }

    // Held by a key: the picker stays until the key goes up, then the paint
    // brush comes back instead of the tool held before.
    Settings().setValue("tools/automatic_brush_selection", true);
    tools->SelectBrush(ToolId::ERASER);
    tools->HoldBrush(ToolId::PICK_COLOR);
    rig.window->OnPaletteColorClicked();
    EXPECT_EQ(tools->mSelectedId.load(), ToolId::PICK_COLOR);
    tools->ReleaseHeldBrush();
    EXPECT_EQ(tools->mSelectedId.load(), lastPaint);
}

TEST(MainWindowCanvasCommands, TilingTwiceRestoresTheFlagAndEmptiesTheFrameCacheEachTime)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    rig.canvas->Run([&] { rig.canvas->painter()->mpImageOneFrame.reset(new ImageOneFrameFloat(64, 48, nullptr)); });
    ImageOneFrame* const used = rig.canvas->painter()->GetImageOneFrame();
    ASSERT_NE(used, nullptr);
    ImageSequence& cache = AnimationManager::GetInstance()->mFrameCache;
    bool const before = used->mTiling;
    for (bool const expected : {!before, before}) {
        cache.mImages.insert(3, new QPixmap(4, 4));
        rig.window->SetTiling();
        EXPECT_EQ(used->mTiling, expected);
        EXPECT_TRUE(cache.mImages.isEmpty());
    }
}

TEST(MainWindowCanvasCommands, FinalRenderWithoutACoronaLayerOrATimelineChangesNothing)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    AnimationManager* const animation = AnimationManager::GetInstance();
    int const first = animation->mMinFrame, last = animation->mMaxFrame, current = animation->mCurrentFrame;
    for (bool const withCorona : {false, true}) {
        SCOPED_TRACE(withCorona);
        if (withCorona)
            make_current(*rig.canvas, LayerType::CORONA);
        animation->mFrameCache.mImages.insert(2, new QPixmap(4, 4));
        rig.window->DialogFinalRenderAccepted();
        EXPECT_EQ(animation->mMinFrame, first);
        EXPECT_EQ(animation->mMaxFrame, last);
        EXPECT_EQ(animation->mCurrentFrame, current);
        EXPECT_EQ(animation->mFrameCache.mImages.size(), 1);
        rig.window->OnFinalRenderFinished();
        EXPECT_EQ(animation->mMinFrame, first);
        animation->mFrameCache.Clear(false);
    }
}

TEST(MainWindowCanvasCommands, HelpAndLibraryFolderOpenTheirTargets)
{
    WindowRig rig;
    UrlCatcher urls;
    rig.window->OpenHelp();
    rig.window->ShowBrushesFolder();
    ASSERT_EQ(urls.mUrls.size(), 2u);
    QString const manual = urls.mUrls[0].toLocalFile();
    EXPECT_TRUE(manual.endsWith("/Documents/Vellora_Manual_v.1.5.2.pdf")) << manual.toStdString();
    EXPECT_TRUE(QFileInfo::exists(manual)) << manual.toStdString();
    EXPECT_EQ(QDir(urls.mUrls[1].toLocalFile()), QDir(get_data_location()));

    // Both Help entries lead there now.
    QStringList reached;
    for (QAction* const action : rig.window->menuBar()->actions())
        if (action->menu())
            for (QAction* const entry : action->menu()->actions()) {
                QString const id = entry->property("id").toString();
                if (id == "menuHelp_help" || id == "menuHelp_show_sys_folder") {
                    EXPECT_TRUE(entry->isEnabled()) << id.toStdString();
                    entry->trigger();
                    reached << id;
                }
            }
    EXPECT_EQ(reached.size(), 2);
    EXPECT_EQ(urls.mUrls.size(), 4u);
}

TEST(MainWindowCanvasCommands, DebugDumpsNeverWriteIntoTheWorkingFolder)
{
    QTemporaryDir work, temp;
    ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    QString const old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    {
        WindowRig rig;
        rig.canvas->SetUpCore();
        QString const layer = rig.window->DebugSaveCurrentLayer();
        QString const canvas = rig.window->DebugSaveCanvas();
        for (QString const& path : {layer, canvas}) {
            ASSERT_FALSE(path.isEmpty());
            EXPECT_TRUE(QFileInfo::exists(path));
            EXPECT_TRUE(path.startsWith(temp.path() + "/vellora-debug-")) << path.toStdString();
        }
        EXPECT_NE(QFileInfo(layer).absolutePath(), QFileInfo(canvas).absolutePath());
    }
    EXPECT_TRUE(entries_of(work.path()).isEmpty()) << entries_of(work.path()).join(' ').toStdString();
    QDir::setCurrent(old);
}

TEST(MainWindowCanvasCommands, UpdateNoticeWithoutAValidatingCheckerAddsAndOpensNothing)
{
    WindowRig rig;
    UrlCatcher urls;
    QMenu* help = nullptr;
    for (QAction* const action : rig.window->menuBar()->actions())
        if (action->menu() && action->text() == "&Help")
            help = action->menu();
    ASSERT_NE(help, nullptr);
    int const entries = help->actions().size();
    rig.window->OnGotUpdate(1);
    rig.window->OnGotUpdate(2);
    EXPECT_EQ(help->actions().size(), entries);
    EXPECT_TRUE(urls.mUrls.empty());
}

TEST(MainWindowCanvasCommands, TheColorSetDockHoldsTheColoursPanel)
{
    WindowRig rig;
    PanelColors* const panel = rig.window->GetPanelColors();
    ASSERT_NE(panel, nullptr);
    auto* const dock = qobject_cast<QDockWidget*>(panel->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), "DockColors");
    EXPECT_EQ(dock->windowTitle(), "Color Set");
}

#include "main_window_canvas_commands_test.moc"
