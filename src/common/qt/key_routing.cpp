#include "common/qt/key_routing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>

#include "common/painter/editor.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/qt/toolkit/keyboard_action_manager.h"

namespace {

std::vector<QKeySequence> key_list(QStringList const& texts)
{
    std::vector<QKeySequence> keys;
    for (QString const& text : texts)
        keys.push_back(QKeySequence::fromString(text, QKeySequence::PortableText));
    return keys;
}

bool matches_any(std::vector<QKeySequence> const& keys, QKeySequence const& pressed)
{
    for (QKeySequence const& key : keys) {
        if (key.matches(pressed) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

} // namespace

KeyRouting::KeyRouting(Painter* painter, KeyRoutingWindow* window)
    : mpPainter(painter)
    , mpWindow(window)
{
}

void KeyRouting::InitSliderKeys()
{
    mSliderKeys = key_list({"Left", "Right", "Up", "Down", "PgUp", "PgDown", "Del", "Backspace"});
}

void KeyRouting::InitSpinBoxKeys()
{
    QStringList texts{"Return", "Enter", "Left", "Right", "Up", "Down", "PgUp", "PgDown", "Del", "Backspace",
                      "+", "-", ".", ","};
    for (int digit = 0; digit <= 9; ++digit)
        texts << QString::number(digit);
    mSpinBoxKeys = key_list(texts);
}

void KeyRouting::InitComboBoxKeys() { mComboBoxKeys = key_list({"Up", "Down", "Home", "End", "PgUp", "PgDown"}); }

bool KeyRouting::IsKeyForFocusedWidget(QKeyEvent* event) const
{
    if (event->key() == Qt::Key_unknown)
        return true;
    QWidget* const focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // While a new brush icon is framed its name field has the focus, and
    // does nothing with the keys that save or cancel the icon.
    int const key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && mpWindow
        && mpWindow->IsNewBrushIconActive())
        return false;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
        return true;
    int const modifiers = int(event->modifiers());
    if (qobject_cast<QSlider*>(focus))
        return matches_any(mSliderKeys, QKeySequence(key | modifiers));
    if (qobject_cast<QAbstractSpinBox*>(focus))
        return matches_any(mSpinBoxKeys, QKeySequence(key | (modifiers & ~int(Qt::KeypadModifier))));
    if (qobject_cast<QComboBox*>(focus))
        return matches_any(mComboBoxKeys, QKeySequence(key | modifiers));
    return false;
}

bool KeyRouting::Guarded(QKeyEvent* event) const
{
    // An open popup (a menu, a combo box's list, the tutorial) takes every key
    // itself: Escape must close it, not end a stroke under it.
    return !mpPainter || !mpPainter->mLoop.mCoreInitialized || QApplication::activeModalWidget()
           || QApplication::activePopupWidget() || IsKeyForFocusedWidget(event);
}

bool KeyRouting::OnKeyPress(QKeyEvent* event)
{
    if (Guarded(event))
        return false;
    if (mpPainter->IsTransformOverlayVisible() && mpWindow && mpWindow->OverlayKeyPress(QKeyEvent(*event))) {
        event->accept();
        return true;
    }
    bool handled = KeyboardActionManager::GetInstance().HandleKeyPress(event);
    int const key = event->key();

    Editor* const editor = mpPainter->GetEditor();
    EditorPath* const path = editor ? editor->GetPath() : nullptr;
    if (key == Qt::Key_Control && path
        && (editor->GetMode() == EditorMode::POINT || editor->GetMode() == EditorMode::SELECTION)) {
        mEditorModeBeforeCtrl = editor->GetMode();
        editor->SetMode(EditorMode::ADD_REMOVE);
        mEditorCtrlHeld = true;
        if (mpWindow)
            mpWindow->ResetPointSelection();
        handled = true;
    }
    if (path && mpWindow && (editor->GetMode() == EditorMode::PATH_BOX || editor->GetMode() == EditorMode::STRINGS_BOX)
        && mpWindow->HasEditorBox(editor->GetMode())) {
        int const mode = editor->GetMode();
        bool const fast = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        float const step = fast ? 10.0f : 1.0f;
        float dx = 0, dy = 0;
        bool arrow = true;
        switch (key) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        default: arrow = false; break;
        }
        if (arrow)
            mpWindow->MoveEditorBox(mode, dx, dy);
        mpWindow->FocusCanvas();
        if (arrow) {
            if (EditorPath* const still = editor->GetPath()) {
                LayerManager* const layers = mpPainter->GetLayerManager();
                Layer* const current = layers ? layers->GetCurrentLayer() : nullptr;
                mpPainter->RepaintEditorTindraStroke(false, still, current ? current->GetId() : -1);
            }
            handled = true;
        }
    }

    if (key == Qt::Key_Escape) {
        if (mpWindow && mpWindow->IsNewBrushIconActive()) {
            mpWindow->CancelNewBrushIcon();
        } else {
            if (mpPainter->GetStrokeSession()->IsBrushDrawing() && mpWindow)
                mpWindow->StopStroke();
            if (mpPainter->GetStrokeSession()->CurrentToolId() == ToolId::PICK_COLOR) {
                if (BrushPickColor* const picker = mpPainter->GetBrushPickColor())
                    picker->ResetBasicColor();
            }
            if (mpWindow && mpWindow->IsFullScreen())
                mpWindow->ToggleFullscreen();
            QMenuBar* const menuBar = mpWindow ? mpWindow->GetMenuBar() : nullptr;
            if (menuBar && !menuBar->isVisible())
                menuBar->show();
        }
        handled = true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mpWindow && mpWindow->IsNewBrushIconActive()) {
        mpWindow->SaveNewBrushIcon();
        handled = true;
    }
    if (key == Qt::Key_Tab && !event->isAutoRepeat() && mpWindow && mpWindow->TogglePanels())
        handled = true;

    if (handled)
        event->accept();
    return handled;
}

bool KeyRouting::OnKeyRelease(QKeyEvent* event)
{
    if (Guarded(event))
        return false;
    if (mpPainter->IsTransformOverlayVisible() && mpWindow && mpWindow->OverlayKeyRelease(QKeyEvent(*event))) {
        event->accept();
        return true;
    }
    bool handled = KeyboardActionManager::GetInstance().HandleKeyRelease(event);
    Editor* const editor = mpPainter->GetEditor();
    if (event->key() == Qt::Key_Control && editor && editor->GetPath() && !event->isAutoRepeat()
        && editor->GetMode() == EditorMode::ADD_REMOVE
        && (mEditorModeBeforeCtrl == EditorMode::POINT || mEditorModeBeforeCtrl == EditorMode::SELECTION)
        && mEditorCtrlHeld) {
        editor->SetMode(mEditorModeBeforeCtrl);
        mEditorCtrlHeld = false;
        handled = true;
    }
    if (handled)
        event->accept();
    return handled;
}

namespace {

// A spin box whose text shows its value: what was typed is taken.
bool shows_its_value(QAbstractSpinBox const* box)
{
    if (auto const* whole = qobject_cast<QSpinBox const*>(box))
        return whole->cleanText() == whole->locale().toString(whole->value());
    if (auto const* decimal = qobject_cast<QDoubleSpinBox const*>(box))
        return decimal->cleanText() == decimal->locale().toString(decimal->value(), 'f', decimal->decimals());
    return false;
}

} // namespace

bool UndoKeysToArtwork::FocusHasNoUseFor(QKeyEvent const& event)
{
    bool const undo = event.matches(QKeySequence::Undo);
    bool const redo = event.matches(QKeySequence::Redo);
    if (!undo && !redo)
        return false;
    QWidget* const focus = QApplication::focusWidget();
    if (!focus)
        return false;
    auto* const box = qobject_cast<QAbstractSpinBox*>(focus) ? qobject_cast<QAbstractSpinBox*>(focus)
                                                              : qobject_cast<QAbstractSpinBox*>(focus->parentWidget());
    if (box && !box->isReadOnly())
        return shows_its_value(box);
    if (auto* const edit = qobject_cast<QLineEdit*>(focus))
        return edit->isReadOnly() || (undo ? !edit->isUndoAvailable() : !edit->isRedoAvailable());
    return false;
}

bool UndoKeysToArtwork::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && FocusHasNoUseFor(*static_cast<QKeyEvent*>(event))) {
        // Not taken: the shortcut goes to the menu.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
