#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <functional>
#include <memory>

#include "canvas_rig.h"
#include "main_window_rig.h"
#include "common/core/messages.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/presets/gui_new_brush_icon.h"
#include "common/qt/presets/panel_brush_presets.h"
#include "common/qt/presets/brush_presets_model.h"
#include "common/qt/presets/brush_presets_view.h"
#include "fileformats/brush_preset.h"
#include "run_on_thread.h"
#include "scoped_env.h"

namespace {

struct Messages
{
    QStringList texts;
    MessageSink previous;
    Messages()
    {
        previous = set_message_sink([this](MessageKind, QString const&, QString const& text) { texts << text; });
    }
    ~Messages() { set_message_sink(previous); }
};

// The first pixel of the capture canvas, read on the painter thread.
ColorA8 capture_pixel(GLWidget& canvas)
{
    ColorA8 pixel(1, 2, 3, 4);
    run_on_thread(canvas.GetPainter()->thread(), [&] {
        pixel = canvas.GetNewBrushIcon()->GetCaptureCanvas()->GetImageConst()->mpPixels[0];
    });
    return pixel;
}

void paint_capture(GLWidget& canvas, ColorA8 colour)
{
    run_on_thread(canvas.GetPainter()->thread(),
                  [&] { canvas.GetNewBrushIcon()->GetCaptureCanvas()->GetImage()->FillBBox(BoundingBox<int>(0, 0, 3, 3), colour); });
}

bool capture_active(GLWidget& canvas) { return canvas.GetPainter()->IsDrawingBrushIcon(); }

} // namespace

TEST(NewBrushIcon, CaptureCanvasSitsInTheMiddleOfTheWidget)
{
    QWidget parent;
    GuiNewBrushIcon capture(&parent, nullptr);
    struct Row
    {
        int w, h;
        float x, y;
    };
    for (Row const row : {Row{1000, 800, 372, 272}, Row{257, 256, 0.5f, 0}, Row{100, 50, -78, -103}}) {
        capture.SetViewSize(row.w, row.h);
        EXPECT_EQ(capture.GetOffset(), Coord2d<float>(row.x, row.y)) << row.w << " x " << row.h;
    }
    EXPECT_EQ(capture.GetCaptureCanvas()->GetImageConst()->mpPixels[0], ColorA8(0, 0, 0, 255));
    EXPECT_FALSE(capture.IsActive());
    EXPECT_EQ(capture.GetLineEdit()->text(), "brush name");
    EXPECT_EQ(capture.GetControls()->objectName(), "mpNewBrushControls");
}

TEST(NewBrushIcon, AnEmptyNameIsRefusedAndNeverSaved)
{
    QWidget parent;
    GuiNewBrushIcon capture(&parent, nullptr);
    QSignalSpy saved(&capture, &GuiNewBrushIcon::SaveRequested);
    Messages messages;
    capture.GetLineEdit()->setText("");
    capture.Save();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(messages.texts, QStringList{"Please fill out the brush name."});
    capture.GetLineEdit()->setText(" ");
    capture.Save();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.front().front().toString(), " ");
}

TEST(NewBrushIcon, SwitchingOnClearsAndSignalsEveryTimeAndOffRestoresTheArtwork)
{
    std::unique_ptr<GLWidget> canvas = shown_canvas();
    PainterAquarelle* const painter = canvas->GetPainter();
    // Heard on the GUI thread: the painter emits from its own thread, and a
    // spy would append there while the test reads.
    QObject receiver;
    QList<bool> modes;
    QObject::connect(painter, &PainterQtInterface::DrawingBrushIconModeChanged, &receiver,
                     [&modes](bool on) { modes.push_back(on); });
    Canvas* artwork = nullptr;
    run_on_thread(painter->thread(), [&] { artwork = painter->GetCanvas(); });

    for (int time = 1; time <= 2; ++time) {
        paint_capture(*canvas, ColorA8(0, 0, 255, 255));
        painter->SetIsDrawingBrushIcon(true);
        ASSERT_TRUE(process_events_until([&] { return modes.count() == time; }));
        EXPECT_EQ(modes.back(), true);
        EXPECT_EQ(capture_pixel(*canvas), ColorA8(0, 0, 0, 255)) << "switch " << time;
    }
    EXPECT_TRUE(process_events_until([&] { return canvas->GetNewBrushIcon()->GetControls()->isVisible(); }));
    run_on_thread(painter->thread(), [&] {
        EXPECT_EQ(painter->GetCanvas(), canvas->GetNewBrushIcon()->GetCaptureCanvas());
        EXPECT_EQ(painter->GetBrushTindra()->mpImage, canvas->GetNewBrushIcon()->GetCaptureCanvas()->GetImage());
    });

    painter->SetIsDrawingBrushIcon(false);
    ASSERT_TRUE(process_events_until([&] { return modes.count() == 3; }));
    EXPECT_EQ(modes.back(), false);
    EXPECT_TRUE(process_events_until([&] { return !canvas->GetNewBrushIcon()->GetControls()->isVisible(); }));
    run_on_thread(painter->thread(), [&] {
        EXPECT_EQ(painter->GetCanvas(), artwork);
        auto* const layer = dynamic_cast<LayerBitmap*>(painter->GetLayerManager()->GetCurrentLayer());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(painter->GetBrushTindra()->mpImage, layer->mpImage);
    });
}

TEST(BrushPresetsPanel, SavedCaptureBecomesAPresetAndTheCaptureEndsBlack)
{
    QTemporaryDir data;
    ScopedEnv dataDir("VELLORA_DATA_DIR", data.path().toUtf8());
    std::unique_ptr<GLWidget> canvas = shown_canvas();
    PainterAquarelle* const painter = canvas->GetPainter();
    PanelBrushPresets panel(nullptr);
    panel.SetPainter(painter);
    GuiNewBrushIcon* const capture = canvas->GetNewBrushIcon();
    QObject::connect(capture, &GuiNewBrushIcon::SaveRequested, &panel, &PanelBrushPresets::SaveNewBrush);

    panel.GetButtonNew()->click();
    ASSERT_TRUE(process_events_until([&] { return capture_active(*canvas); }));
    paint_capture(*canvas, ColorA8(0, 0, 255, 255));
    capture->Save();
    ASSERT_TRUE(process_events_until([&] { return !capture_active(*canvas); }));
    ASSERT_EQ(panel.GetModel()->rowCount(), 1);
    EXPECT_EQ(panel.GetModel()->GetPreset(0)->mName, "Brush Name");
    BrushPreset stored;
    ASSERT_TRUE(stored.LoadFromFile(data.path() + "/Brushes/Brush Name.png"));
    EXPECT_EQ(stored.mIcon.size(), QSize(256, 256));
    EXPECT_EQ(stored.mIcon.toImage().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_TRUE(process_events_until([&] { return capture_pixel(*canvas) == ColorA8(0, 0, 0, 255); }));

    // The same name again is numbered.
    panel.GetButtonNew()->click();
    ASSERT_TRUE(process_events_until([&] { return capture_active(*canvas); }));
    capture->Save();
    ASSERT_TRUE(process_events_until([&] { return !capture_active(*canvas); }));
    EXPECT_EQ(panel.GetModel()->GetPreset(1)->mName, "Brush Name 02");
}

TEST(BrushPresetsPanel, AFailedPresetChangesNoColourAndRemoveAsksFirst)
{
    QTemporaryDir data;
    ScopedEnv dataDir("VELLORA_DATA_DIR", data.path().toUtf8());
    std::unique_ptr<GLWidget> canvas = shown_canvas();
    PanelBrushPresets panel(nullptr);
    panel.SetPainter(canvas->GetPainter());
    BrushPreset good;
    ColorA8 const colour(30, 20, 10, 255);
    good.SetFromBrush(canvas->GetPainter()->GetBrushTindra(), &colour, nullptr, true);
    good.mIcon = QPixmap(8, 8);
    good.mName = "Good";
    panel.GetModel()->AddPreset(good, true, nullptr);
    BrushPreset broken = good;
    broken.mName = "Broken";
    broken.mRecord = "V|150|C|1|2";
    panel.GetModel()->AddPreset(broken, false, nullptr);

    QSignalSpy changed(&panel, &PanelBrushPresets::BrushParametersChanged);
    std::vector<ColorA8> colours;
    int gradients = 0;
    QObject::connect(&panel, &PanelBrushPresets::ChangeBasicColor, [&](ColorA8 c) { colours.push_back(c); });
    QObject::connect(&panel, &PanelBrushPresets::ChangeGradient, [&](Gradient const&) { ++gradients; });
    Messages messages;
    emit panel.GetView()->SelectionChanged(panel.GetModel()->FindRowByName("Broken"));
    EXPECT_EQ(messages.texts, QStringList{"Brush loading failed!"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(colours.size(), 0u);
    EXPECT_EQ(gradients, 0);
    emit panel.GetView()->SelectionChanged(panel.GetModel()->FindRowByName("Good"));
    EXPECT_EQ(changed.count(), 2);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours.front(), colour);
    EXPECT_EQ(gradients, 0);

    // Remove: nothing selected asks nothing; No keeps, Yes deletes the file.
    QStringList asked;
    int answer = DialogQuestion::No;
    DialogQuestion::Answerer const previous = DialogQuestion::SetAnswerer([&](DialogQuestion const& q) {
        asked << q.GetText();
        return answer;
    });
    panel.GetButtonDelete()->click();
    EXPECT_TRUE(asked.isEmpty());
    int const row = panel.GetModel()->FindRowByName("Good");
    panel.GetView()->setCurrentIndex(panel.GetModel()->index(row, 0));
    panel.GetButtonDelete()->click();
    EXPECT_EQ(asked, QStringList{"Are you sure you want to delete the brush 'Good'?"});
    EXPECT_TRUE(QFile::exists(data.path() + "/Brushes/Good.png"));
    answer = DialogQuestion::Yes;
    panel.GetButtonDelete()->click();
    EXPECT_FALSE(QFile::exists(data.path() + "/Brushes/Good.png"));
    EXPECT_EQ(panel.GetModel()->FindRowByName("Good"), -1);
    DialogQuestion::SetAnswerer(previous);

    panel.OnPublishBegin();
    EXPECT_FALSE(panel.GetButtonShare()->isEnabled());
    panel.OnPublishEnd();
    EXPECT_TRUE(panel.GetButtonShare()->isEnabled());
}

namespace {

// The window's key handling, as the application hands keys over before the
// focused widget sees them.
bool press_in_window(MainWindow& window, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    return window.OnKeyPress(&press);
}

// Return and Enter save the capture and Esc cancels it, with the keyboard
// wherever focus puts it once the capture is on.
void expect_capture_keys(std::function<void(GuiNewBrushIcon*)> const& focus)
{
    struct Row
    {
        Qt::Key key;
        int saves;
        bool activeAfter;
    };
    Row const rows[] = {
        {Qt::Key_Return, 1, true},
        {Qt::Key_Enter, 1, true},
        {Qt::Key_Escape, 0, false},
    };
    PainterWindowRig<> rig;
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    GuiNewBrushIcon* const capture = rig.glwidget->GetNewBrushIcon();
    ASSERT_NE(capture, nullptr);
    QStringList saved;
    QObject::connect(capture, &GuiNewBrushIcon::SaveRequested, [&](QString const& name) { saved << name; });
    for (Row const& row : rows) {
        SCOPED_TRACE(row.key);
        rig.painter()->SetIsDrawingBrushIcon(true);
        ASSERT_TRUE(process_events_until([&] { return capture_active(*rig.glwidget); }));
        ASSERT_TRUE(process_events_until([&] { return capture->GetControls()->isVisible(); }));
        focus(capture);
        saved.clear();
        EXPECT_TRUE(press_in_window(*rig.window, row.key));
        QStringList expected;
        for (int i = 0; i < row.saves; ++i)
            expected << "brush name";
        EXPECT_EQ(saved, expected);
        // Ending the capture runs before the painter's next pass.
        EXPECT_TRUE(process_events_until([&] { return capture_active(*rig.glwidget) == row.activeAfter; }));
        rig.painter()->SetIsDrawingBrushIcon(false);
        ASSERT_TRUE(process_events_until([&] { return !capture_active(*rig.glwidget); }));
    }
    // Without a capture the keys are not the capture's.
    saved.clear();
    press_in_window(*rig.window, Qt::Key_Return);
    EXPECT_TRUE(saved.isEmpty());
}

} // namespace

TEST(NewBrushIcon, ReturnAndEnterInTheWindowSaveTheCaptureAndEscCancelsIt)
{
    expect_capture_keys([](GuiNewBrushIcon* capture) {
        auto* const window = qobject_cast<MainWindow*>(capture->GetControls()->window());
        ASSERT_NE(window, nullptr);
        window->FocusCanvas();
    });
}

// The name field does nothing with these keys itself.
TEST(NewBrushIcon, WithTheNameFieldFocusedReturnEnterAndEscStillReachTheCapture)
{
    expect_capture_keys([](GuiNewBrushIcon* capture) {
        QLineEdit* const name = capture->GetLineEdit();
        name->activateWindow();
        name->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(process_events_until([&] { return QApplication::focusWidget() == name; }));
    });
}

// The buttons show pictures of their own, and a greyed one when disabled.
TEST(BrushPresetsPanel, ShareAddAndRemoveShowTheirIcons)
{
    QTemporaryDir data;
    ScopedEnv dataDir("VELLORA_DATA_DIR", data.path().toUtf8());
    PanelBrushPresets panel(nullptr);
    auto visible_pixels = [](QPixmap const& pixmap) {
        QImage const image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 128;
        return count;
    };
    std::vector<QImage> normals;
    for (QPushButton* const button : {panel.GetButtonShare(), panel.GetButtonNew(), panel.GetButtonDelete()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QPixmap const normal = button->icon().pixmap(QSize(24, 24), QIcon::Normal);
        QPixmap const disabled = button->icon().pixmap(QSize(24, 24), QIcon::Disabled);
        ASSERT_FALSE(normal.isNull());
        ASSERT_FALSE(disabled.isNull());
        EXPECT_GT(visible_pixels(normal), 10);
        EXPECT_GT(visible_pixels(disabled), 10);
        EXPECT_NE(normal.toImage(), disabled.toImage()) << "a disabled button looks the same";
        normals.push_back(normal.toImage());
    }
    EXPECT_NE(normals[0], normals[1]);
    EXPECT_NE(normals[1], normals[2]);
    EXPECT_NE(normals[0], normals[2]);
}
