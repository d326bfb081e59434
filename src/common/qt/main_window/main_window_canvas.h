#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class GuiNewBrushIcon;
class PainterQtInterface;
class QThread;
class TransformOverlay;

// What the main window uses of its canvas widget: the widget itself, the
// painter its painter thread made, its periodic repaint and its display
// switches. The object lives as long as the widget (it is the widget or a
// child of it); the window never deletes it.
class CanvasWidgetInterface
{
public:
    virtual ~CanvasWidgetInterface() = default;

    // The widget, made with the window as parent.
    virtual QWidget* GetWidget() = 0;
    // The painter, alive while the widget is.
    virtual PainterQtInterface* GetPainter() const = 0;
    virtual void StartPeriodicUpdate() = 0;
    virtual void StopPeriodicUpdate() = 0;
    virtual void UpdateWholeWidget() = 0;
    // With the cursor off the canvas shows no tool cursor.
    virtual bool IsCursorShown() const = 0;
    virtual void SetCursorShown(bool shown) = 0;
    virtual bool AreDotsShown() const = 0;
    virtual void SetDotsShown(bool shown) = 0;
    // True until the splash screen closes.
    virtual bool IsSplashShown() const = 0;
    virtual void SetSplashShown(bool shown) = 0;
    // Ends the stroke in progress (Esc).
    virtual void StopStroke() {}
    // The canvas's transform overlay; null for a canvas without one.
    virtual TransformOverlay* GetTransformOverlay() const { return nullptr; }
    // The brush-icon capture; null for a canvas without one.
    virtual GuiNewBrushIcon* GetNewBrushIcon() const { return nullptr; }
    // What the view asks before it refits itself to a new size (true: the
    // window's panels are changing, keep the view), and what the canvas
    // runs right after the view took its new size. Set before the core is
    // set up; both run on the view's thread.
    virtual void SetPanelsChanging(std::function<bool()> const& changing, std::function<void()> const& clear)
    {
        (void)changing;
        (void)clear;
    }
    // Places a picture file, or a picture with its name, on the canvas to be
    // positioned; from any thread. A canvas without placement ignores it.
    virtual void ImportPicture(QString const& path) { (void)path; }
    virtual void ImportPicture(QImage const& picture, QString const& name)
    {
        (void)picture;
        (void)name;
    }
};

// Makes the canvas widget for the window (its parent).
using CanvasFactory = std::function<CanvasWidgetInterface*(QWidget* parent)>;

// The program's canvas widget.
CanvasWidgetInterface* create_canvas_widget(QWidget* parent);
