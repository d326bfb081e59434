#include "common/qt/main_window/main_window_canvas.h"

#include "common/painter/painter_aquarelle.h"
#include "common/qt/canvas/glwidget.h"

namespace {

// The canvas widget as the window uses it; a child of the widget, so it
// goes with it.
class GLWidgetCanvas : public QObject, public CanvasWidgetInterface
{
public:
    explicit GLWidgetCanvas(GLWidget* widget) : QObject(widget), mpWidget(widget) {}

    QWidget* GetWidget() override { return mpWidget; }
    PainterQtInterface* GetPainter() const override { return mpWidget->GetPainter(); }
    void StartPeriodicUpdate() override { mpWidget->StartPeriodicUpdate(); }
    void StopPeriodicUpdate() override { mpWidget->StopPeriodicUpdate(); }
    void UpdateWholeWidget() override { mpWidget->UpdateWholeWidget(); }
    bool IsCursorShown() const override { return mpWidget->ShowCursorGet(); }
    void SetCursorShown(bool shown) override { mpWidget->ShowCursorSet(shown); }
    bool AreDotsShown() const override { return mpWidget->ShowDotsGet(); }
    void SetDotsShown(bool shown) override { mpWidget->ShowDotsSet(shown); }
    bool IsSplashShown() const override { return mSplashShown; }
    void SetSplashShown(bool shown) override { mSplashShown = shown; }
    void StopStroke() override { mpWidget->StopStroke(); }
    TransformOverlay* GetTransformOverlay() const override { return mpWidget->GetTransformOverlay(); }
    GuiNewBrushIcon* GetNewBrushIcon() const override { return mpWidget->GetNewBrushIcon(); }
    void SetPanelsChanging(std::function<bool()> const& changing, std::function<void()> const& clear) override
    {
        mpWidget->mPanelsChanging = changing;
        mpWidget->mClearPanelsChanging = clear;
    }
    void ImportPicture(QString const& path) override { mpWidget->ImportPicture(path); }
    void ImportPicture(QImage const& picture, QString const& name) override { mpWidget->ImportPicture(picture, name); }

private:
    GLWidget* mpWidget;
    bool mSplashShown = true;
};

} // namespace

CanvasWidgetInterface* create_canvas_widget(QWidget* parent)
{
    return new GLWidgetCanvas(new GLWidget(parent));
}
