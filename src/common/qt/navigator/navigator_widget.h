#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QWidget>

#include <memory>

class Painter;
class Ui_NavigatorWidget;
struct NavigatorThumbnailBuffers;

// The navigator's thumbnail of the whole artwork with the part the canvas
// view shows drawn on top as a rectangle. Drags and wheel turns over it
// become signals; the navigator panel turns them into view moves and zooms.
//
// The thumbnail is made on the painter thread into a back buffer and swapped
// in, so painting only ever draws a finished picture. The two pictures and
// the canvas rectangle sit in a block that the painter-thread tasks share
// with the widget: a task still queued when the widget goes finds them alive.
class NavigatorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NavigatorWidget(QWidget* parent = nullptr);
    ~NavigatorWidget() override;

    NavigatorWidget(NavigatorWidget const&) = delete;
    NavigatorWidget& operator=(NavigatorWidget const&) = delete;

    // Called once the painter core exists.
    void SetPainter(Painter* painter);
    // Sizes the thumbnail to fit a widget of that size, with the canvas's
    // aspect ratio, and has it made anew on the painter thread; then
    // Resized. Nothing without a painter or a canvas rectangle.
    void ReinitCanvasThumbnail(QSize size);

    // Where the thumbnail is drawn in the widget: centred, possibly on half
    // pixels; empty while there is no thumbnail.
    QRectF GetThumbnailRect() const;
    // The canvas rectangle in canvas pixels, inclusive corners.
    QRect GetCanvasRect() const;
    // A copy of the thumbnail shown now (premultiplied ARGB32).
    QImage GetThumbnailImage() const;

signals:
    // The widget size given to a ReinitCanvasThumbnail that went through.
    void Resized(int width, int height);
    // A drag step in canvas coordinates, truncated toward zero.
    void Moved(int x, int y, int previousX, int previousY);
    // Every mouse-button release.
    void MovingFinished();
    // Whole wheel notches turned, signed.
    void Scaled(float steps);

public slots:
    void Redraw();
    // The view's canvas-to-view transform; the widget keeps its inverse.
    void SetTransform(QTransform const& transform);
    // The view area in view coordinates.
    void SetViewportRect(QRectF const& rect);
    // The canvas in canvas pixels, inclusive corners.
    void SetCanvasRect(QRect const& rect);
    // Any thread: the thumbnail made again from the canvas on the painter
    // thread (at once when called there).
    void UpdateCanvasThumbnail();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The pointer position in canvas coordinates; false while there is
    // nothing to map onto (no view rectangle, canvas or thumbnail).
    bool MapToCanvas(QPoint position, QPointF* mapped) const;
    // update() on the GUI thread, posted from any other.
    void RequestRepaint();

    std::unique_ptr<Ui_NavigatorWidget> mpUi;
    Painter* mpPainter = nullptr;
    std::shared_ptr<NavigatorThumbnailBuffers> mpBuffers;
    QTransform mViewToCanvas;
    QRectF mViewportRect;
    QPointF mLastPosition;
};
