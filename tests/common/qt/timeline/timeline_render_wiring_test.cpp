#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "animation/animation_manager.h"
#include "canvas_rig.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/qt/timeline/dialog_rendering.h"
#include "common/qt/timeline/timeline_dock.h"
#include "keyed_render_scene.h"
#include "message_capture.h"
#include "parameters/parameter_number.h"
#include "settings/settings.h"

namespace {

int slowdown()
{
    bool ok = false;
    int const factor = qEnvironmentVariableIntValue("VELLORA_E2E_SLOWDOWN", &ok);
    return ok && factor > 0 ? factor : 1;
}

// What ffprobe counts in a video: "width,height,frames".
QString probe_frames(QString const& path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames,width,height", "-of", "csv=p=0", path});
    ffprobe.waitForFinished(60000);
    return QString::fromLatin1(ffprobe.readAllStandardOutput()).trimmed();
}

} // namespace

// The painter's main loop starts the Corona thread for each frame the dock
// asks for, and its reports come back to the dock.
TEST(TimelineDock, WithTheRealPainterAVideoRenderRunsThroughTheCoronaThread)
{
    std::unique_ptr<GLWidget> canvas = shown_canvas();
    PainterAquarelle* const painter = canvas->GetPainter();
    LayerCorona* layer = nullptr;
    run_on_thread(painter->thread(), [&] {
        layer = dynamic_cast<LayerCorona*>(painter->GetLayerManager()->AddNewLayerCorona());
        ParameterInt* const target = layer->mpCoronaFields->mpParameters->GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS);
        target->mValue = 2;
        target->OnChange();
    });
    ASSERT_NE(layer, nullptr);
    QTemporaryDir out(QDir::homePath() + "/vellora-render-test-XXXXXX");
    KeyedRenderScene scene;
    KeyedRenderScene::Set("path", out.path());
    KeyedRenderScene::Set("type", "video");
    KeyedRenderScene::Set("two-pass", false);
    MessageCapture messages;
    TimelineDock dock;
    dock.SetPainter(painter);
    dock.PainterInitializationFinished();
    int finished = 0;
    QObject::connect(&dock, &TimelineDock::FinalRenderFinished, [&finished] { ++finished; });
    QString firstText;
    QTimer::singleShot(0, &dock, [&] { firstText = dock.GetDialogRendering()->GetText(); });
    QTimer::singleShot(120000 * slowdown(), &dock, [&] { dock.StartRender(false); });
    dock.StartRender(true);

    EXPECT_EQ(firstText, "10/30 (frame #10)");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"anim.mp4"});
    EXPECT_EQ(probe_frames(out.filePath("anim.mp4")), "240,180,30");
}
