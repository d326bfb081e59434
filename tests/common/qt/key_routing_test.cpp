#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "common/painter/editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/painter_rig.h"
#include "common/qt/key_routing.h"
#include "test_support.h"

namespace {

// A window part that records what the routing asks of it.
class RecordingWindow : public KeyRoutingWindow
{
public:
    bool OverlayKeyPress(QKeyEvent const& event) override
    {
        calls << "overlay";
        return overlayTakes;
    }
    bool IsNewBrushIconActive() const override { return iconActive; }
    void CancelNewBrushIcon() override { calls << "cancel icon"; }
    void SaveNewBrushIcon() override { calls << "save icon"; }
    void StopStroke() override { calls << "stop stroke"; }
    void FocusCanvas() override { calls << "focus canvas"; }
    bool IsFullScreen() const override { return fullScreen; }
    void ToggleFullscreen() override
    {
        calls << "fullscreen";
        fullScreen = !fullScreen;
    }
    QMenuBar* GetMenuBar() const override { return menuBar; }
    bool TogglePanels() override
    {
        calls << "panels";
        return true;
    }
    bool HasEditorBox(int mode) const override { return mode == 5; }
    void MoveEditorBox(int mode, float dx, float dy) override
    {
        calls << QString("move %1 %2 %3").arg(mode).arg(double(dx)).arg(double(dy));
    }
    void ResetPointSelection() override { calls << "reset selection"; }

    QStringList calls;
    bool overlayTakes = false;
    bool iconActive = false;
    bool fullScreen = false;
    QMenuBar* menuBar = nullptr;
};

class FakeEditor : public Editor
{
public:
    EditorPath* GetPath() const override { return path; }
    int GetMode() const override { return mode; }
    void SetMode(int m) override { mode = m; }

    EditorPath* path = nullptr;
    int mode = 0;
};

struct KeyRig
{
    TestPainter painter;
    RecordingWindow window;
    KeyRouting routing{&painter, &window};

    KeyRig()
    {
        install_core(painter, 8, 8);
        routing.InitSliderKeys();
        routing.InitSpinBoxKeys();
    }

    bool Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        event.ignore();
        bool const taken = routing.OnKeyPress(&event);
        EXPECT_EQ(event.isAccepted(), taken);
        return taken;
    }
    bool Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        return routing.OnKeyRelease(&event);
    }
};

TEST(KeyRouting, FocusedWidgetsKeepTheirOwnKeys)
{
    KeyRouting routing(nullptr, nullptr);
    routing.InitSliderKeys();
    routing.InitSpinBoxKeys();
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    auto* const line = new QLineEdit;
    auto* const plain = new QPlainTextEdit;
    auto* const text = new QTextEdit;
    auto* const slider = new QSlider;
    auto* const spin = new QSpinBox;
    auto* const combo = new QComboBox;
    auto* const button = new QPushButton;
    for (QWidget* widget : std::initializer_list<QWidget*>{line, plain, text, slider, spin, combo, button})
        layout->addWidget(widget);
    window.show();
    QApplication::setActiveWindow(&window);

    struct Row
    {
        QWidget* widget;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool kept;
    };
    Row const rows[] = {
        {line, Qt::Key_A, Qt::NoModifier, true},
        {line, Qt::Key_Escape, Qt::NoModifier, true},
        {plain, Qt::Key_Tab, Qt::NoModifier, true},
        {text, Qt::Key_Escape, Qt::NoModifier, true},
        {slider, Qt::Key_Left, Qt::NoModifier, true},
        {slider, Qt::Key_PageDown, Qt::NoModifier, true},
        {slider, Qt::Key_Backspace, Qt::NoModifier, true},
        // Modifiers take part: Shift+Left is not the slider's.
        {slider, Qt::Key_Left, Qt::ShiftModifier, false},
        {slider, Qt::Key_B, Qt::NoModifier, false},
        {spin, Qt::Key_5, Qt::NoModifier, true},
        {spin, Qt::Key_5, Qt::KeypadModifier, true},
        {spin, Qt::Key_Plus, Qt::KeypadModifier, true},
        {spin, Qt::Key_Comma, Qt::NoModifier, true},
        {spin, Qt::Key_Return, Qt::NoModifier, true},
        {spin, Qt::Key_Enter, Qt::KeypadModifier, true},
        {spin, Qt::Key_5, Qt::ShiftModifier, false},
        {spin, Qt::Key_B, Qt::NoModifier, false},
        // The combo box list stays empty unless built.
        {combo, Qt::Key_Up, Qt::NoModifier, false},
        {button, Qt::Key_Left, Qt::NoModifier, false},
        {button, Qt::Key_unknown, Qt::NoModifier, true},
    };
    for (Row const& row : rows) {
        row.widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), row.widget);
        QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(routing.IsKeyForFocusedWidget(&event), row.kept)
            << row.widget->metaObject()->className() << " " << row.key << " " << int(row.modifiers);
    }
    routing.InitComboBoxKeys();
    combo->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(routing.IsKeyForFocusedWidget(&up));
    EXPECT_EQ(routing.mSpinBoxKeys.size(), 24u);
}

TEST(KeyRouting, NothingIsTakenBeforeTheCoreOrUnderAModalDialog)
{
    KeyRig rig;
    rig.painter.mLoop.mCoreInitialized = false;
    EXPECT_FALSE(rig.Press(Qt::Key_Escape));
    EXPECT_TRUE(rig.window.calls.isEmpty());
    rig.painter.mLoop.mCoreInitialized = true;

    QDialog dialog;
    bool checked = false;
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(rig.Press(Qt::Key_Escape));
        EXPECT_FALSE(rig.Press(Qt::Key_Tab));
        checked = true;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(rig.window.calls.isEmpty());
    EXPECT_FALSE(rig.Press(Qt::Key_unknown));
}

TEST(KeyRouting, AnOpenPopupKeepsItsKeys)
{
    KeyRig rig;
    rig.window.fullScreen = true;
    // The first-start tutorial is such a popup: Escape closes it and must not
    // leave full screen or end a stroke in the window under it.
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(40, 30);
    popup.show();
    ASSERT_EQ(QApplication::activePopupWidget(), &popup);
    EXPECT_FALSE(rig.Press(Qt::Key_Escape));
    EXPECT_FALSE(rig.Press(Qt::Key_Tab));
    EXPECT_TRUE(rig.window.calls.isEmpty());
    popup.close();
    EXPECT_TRUE(rig.Press(Qt::Key_Escape));
    EXPECT_EQ(rig.window.calls, QStringList{"fullscreen"});
}

TEST(KeyRouting, EscapeEndsWhatRunsAndIsAlwaysConsumed)
{
    KeyRig rig;
    QMenuBar bar;
    bar.hide();
    rig.window.menuBar = &bar;
    rig.window.fullScreen = true;
    EXPECT_TRUE(rig.Press(Qt::Key_Escape));
    EXPECT_EQ(rig.window.calls, QStringList{"fullscreen"});
    EXPECT_FALSE(bar.isHidden());
    // Nothing left to end: still consumed.
    rig.window.calls.clear();
    EXPECT_TRUE(rig.Press(Qt::Key_Escape));
    EXPECT_TRUE(rig.window.calls.isEmpty());

    // While a brush icon is framed only the framing is cancelled.
    rig.window.fullScreen = true;
    rig.window.iconActive = true;
    EXPECT_TRUE(rig.Press(Qt::Key_Escape));
    EXPECT_EQ(rig.window.calls, QStringList{"cancel icon"});
    EXPECT_TRUE(rig.Press(Qt::Key_Return));
    EXPECT_TRUE(rig.Press(Qt::Key_Enter));
    EXPECT_EQ(rig.window.calls, (QStringList{"cancel icon", "save icon", "save icon"}));
    rig.window.iconActive = false;
    EXPECT_FALSE(rig.Press(Qt::Key_Return));

    // A stroke in progress is ended.
    rig.window.fullScreen = false;
    std::unique_ptr<FakeBrush> brush;
    add_active_brush(rig.painter, ToolId::SIMPLE, brush)->StartDrawing();
    rig.window.calls.clear();
    EXPECT_TRUE(rig.Press(Qt::Key_Escape));
    EXPECT_EQ(rig.window.calls, QStringList{"stop stroke"});
    rig.painter.mArtwork.mpBrushManager.reset();
}

TEST(KeyRouting, TabTogglesThePanelsOncePerPress)
{
    KeyRig rig;
    EXPECT_TRUE(rig.Press(Qt::Key_Tab));
    EXPECT_FALSE(rig.Press(Qt::Key_Tab, Qt::NoModifier, true));
    EXPECT_EQ(rig.window.calls, QStringList{"panels"});
}

TEST(KeyRouting, TheShownOverlayTakesKeysFirst)
{
    KeyRig rig;
    rig.painter.SetTransformOverlayVisible(true);
    rig.window.overlayTakes = true;
    EXPECT_TRUE(rig.Press(Qt::Key_Tab));
    EXPECT_EQ(rig.window.calls, QStringList{"overlay"});
    rig.window.overlayTakes = false;
    EXPECT_TRUE(rig.Press(Qt::Key_Tab));
    EXPECT_EQ(rig.window.calls, (QStringList{"overlay", "overlay", "panels"}));
}

TEST(KeyRouting, CtrlSwitchesThePointModeWhileHeld)
{
    KeyRig rig;
    FakeEditor editor;
    EditorPath path;
    rig.painter.BindEditors(&editor, rig.painter.GetCoronaFieldEditor());
    // Without a path nothing happens.
    editor.mode = 2;
    EXPECT_FALSE(rig.Press(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_EQ(editor.mode, 2);

    editor.path = &path;
    for (int mode : {2, 3}) {
        editor.mode = mode;
        EXPECT_TRUE(rig.Press(Qt::Key_Control, Qt::ControlModifier));
        EXPECT_EQ(editor.mode, 4);
        // An auto-repeated press finds mode 4 and changes nothing.
        EXPECT_FALSE(rig.Press(Qt::Key_Control, Qt::ControlModifier, true));
        // An auto-repeated release is ignored.
        EXPECT_FALSE(rig.Release(Qt::Key_Control, Qt::NoModifier, true));
        EXPECT_EQ(editor.mode, 4);
        EXPECT_TRUE(rig.Release(Qt::Key_Control));
        EXPECT_EQ(editor.mode, mode);
    }
    EXPECT_EQ(rig.window.calls, (QStringList{"reset selection", "reset selection"}));
    // A release in any other situation changes nothing.
    editor.mode = 4;
    EXPECT_FALSE(rig.Release(Qt::Key_Control));
    EXPECT_EQ(editor.mode, 4);
    rig.painter.BindEditors(nullptr, rig.painter.GetCoronaFieldEditor());
}

TEST(KeyRouting, ArrowsNudgeTheEditorsBoxAndOtherKeysFocusTheCanvas)
{
    KeyRig rig;
    FakeEditor editor;
    EditorPath path;
    editor.path = &path;
    editor.mode = 5;
    rig.painter.BindEditors(&editor, rig.painter.GetCoronaFieldEditor());
    EXPECT_TRUE(rig.Press(Qt::Key_Up));
    EXPECT_TRUE(rig.Press(Qt::Key_Up, Qt::ShiftModifier));
    EXPECT_TRUE(rig.Press(Qt::Key_Left, Qt::AltModifier));
    EXPECT_TRUE(rig.Press(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_TRUE(rig.Press(Qt::Key_Right));
    EXPECT_EQ(rig.window.calls,
              (QStringList{"move 5 0 -1", "focus canvas", "move 5 0 -10", "focus canvas", "move 5 -10 0",
                           "focus canvas", "move 5 0 10", "focus canvas", "move 5 1 0", "focus canvas"}));
    rig.window.calls.clear();
    EXPECT_FALSE(rig.Press(Qt::Key_B));
    EXPECT_EQ(rig.window.calls, QStringList{"focus canvas"});
    // Mode 6 has no box here: nothing moves.
    rig.window.calls.clear();
    editor.mode = 6;
    EXPECT_FALSE(rig.Press(Qt::Key_Up));
    EXPECT_TRUE(rig.window.calls.isEmpty());
    rig.painter.BindEditors(nullptr, rig.painter.GetCoronaFieldEditor());
}

} // namespace
