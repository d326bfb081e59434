#pragma once

#include <QKeySequence>
#include <QObject>

#include <vector>

class Painter;
class QKeyEvent;
class QMenuBar;

// The parts of the main window the key routing works with; the defaults
// describe a window that has none of them.
class KeyRoutingWindow
{
public:
    virtual ~KeyRoutingWindow() = default;

    // The transform overlay, while shown, gets a copy of the event first;
    // true when it consumed it.
    virtual bool OverlayKeyPress(QKeyEvent const& event) { return false; }
    virtual bool OverlayKeyRelease(QKeyEvent const& event) { return false; }
    // The framing of a new brush icon.
    virtual bool IsNewBrushIconActive() const { return false; }
    virtual void CancelNewBrushIcon() {}
    virtual void SaveNewBrushIcon() {}
    // The canvas widget: ends the stroke in progress; takes the focus.
    virtual void StopStroke() {}
    virtual void FocusCanvas() {}
    virtual bool IsFullScreen() const { return false; }
    virtual void ToggleFullscreen() {}
    virtual QMenuBar* GetMenuBar() const { return nullptr; }
    // Hides or brings back the panels; false (and nothing done) when the
    // focused widget takes Tab itself.
    virtual bool TogglePanels() { return false; }
    // The stroke editor's box of a box mode (5 the path's, 6 the strings'):
    // whether it exists, and moving it by canvas units (y grows downwards).
    virtual bool HasEditorBox(int mode) const { return false; }
    virtual void MoveEditorBox(int mode, float dx, float dy) {}
    // Ends the stroke editor's point selection and its hovered point.
    virtual void ResetPointSelection() {}
};

// The main window's handling of every key press and release the application
// offers it before the focused widget gets them: keys that belong to the
// focused widget stay there; the others go to the transform overlay, the
// keyboard actions and the stroke editor, and Esc, Return, Enter and Tab
// are handled here. GUI thread.
class KeyRouting
{
public:
    // Neither is owned; painter null counts as a painter not set up.
    KeyRouting(Painter* painter, KeyRoutingWindow* window);

    // True when the window consumed the key (the event is then accepted).
    bool OnKeyPress(QKeyEvent* event);
    bool OnKeyRelease(QKeyEvent* event);
    // Whether the key is left to the widget that has the focus.
    bool IsKeyForFocusedWidget(QKeyEvent* event) const;

    void InitSliderKeys();
    void InitSpinBoxKeys();
    void InitComboBoxKeys();

    std::vector<QKeySequence> mSliderKeys;
    std::vector<QKeySequence> mSpinBoxKeys;
    std::vector<QKeySequence> mComboBoxKeys;

private:
    bool Guarded(QKeyEvent* event) const;

    Painter* mpPainter;
    KeyRoutingWindow* mpWindow;
    // Ctrl held over the stroke editor's point or selection mode switches it
    // to adding and removing points; its release brings back the mode saved.
    int mEditorModeBeforeCtrl = 0;
    bool mEditorCtrlHeld = false;
};

// A text box takes the undo and redo keys before the menu's shortcuts see
// them, also when undoing in it would change nothing: a spin box whose typed
// value was already taken, or a field with nothing to undo. Installed on the
// application, it leaves those keys to the menu, so that they reach the
// artwork. GUI thread.
class UndoKeysToArtwork : public QObject
{
public:
    using QObject::QObject;

    // Whether the focused widget would do nothing with the key, which is
    // one of the standard undo or redo keys.
    static bool FocusHasNoUseFor(QKeyEvent const& event);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
