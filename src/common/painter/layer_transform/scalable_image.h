#pragma once

#include "common/painter/editors/bounding_box_editable_object.h"
#include "parameters/qmutex_log.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class BoundingBoxEditor;
class LayerBitmap;
class Painter;
class QPainter;
class QPushButton;
class QWidget;

// A picture put on the canvas as a movable, scalable overlay with Ok and
// Cancel under it: from a file, a picture with a name, or a wet layer to be
// moved or resized. Ok paints it into a wet layer (a new one named after the
// picture, or the moved layer) with undo; Cancel drops it and puts a moved
// layer back. Made on the GUI thread over the widget whose bottom edge holds
// the buttons; the layer work runs on the painter thread.
class ScalableImage : public QObject, public BoundingBoxEditableObject
{
    Q_OBJECT

public:
    ScalableImage(Painter* painter, QWidget* widget);
    ~ScalableImage() override;

    // A non-null picture is placed under its name; a null one with a layer
    // moves the layer; with neither, name is a picture file to read.
    void InitImage(QImage const& picture, QString const& name, LayerBitmap* layer);
    void SetIsActive(bool active);
    bool IsActive() const { return mIsActive; }
    bool IsReady() const { return mIsReady; }
    // 1 while a layer is moved, 2 while a picture is held, else 0.
    int GetSourceKind();
    // The file name of the picture's name without folder and suffixes.
    QString GetName();
    QImage GetScaledPicture();
    QImage GetPicture();
    bool HasFullPicture();
    float GetPreviewFactor();
    BoundingBox<float> GetBox();

    void Ok();
    void Reset();
    void Discard();
    void Draw(QPainter& painter);
    void UpdateControls();
    void SetControlsGeometry();
    QWidget* GetControls() const { return mpControls; }
    // The on-canvas box, once the painter core is set up; null before.
    BoundingBoxEditor* GetEditor() const { return mpEditor.get(); }

    BoundingBox<float> GetBoundingBox() override;
    BoundingBox<float> GetBoundingBoxRotated(Coord2d<int> centre, bool centred, float angle) override;
    void MoveBy(Coord2d<float> delta) override;
    void RotateScale(float divisor, float angle, Coord2d<float> centre) override;
    void ScaleAxis(int axis, float divisor, float angle, Coord2d<float> centre) override;

    // The working picture's pixel count stays at most (side - 1) squared.
    int mMaxSize = 4096;

signals:
    void ImagePlaced();
    void ImageCanceled();

private slots:
    void OnPainterCoreInitialized();
    void PlaceImage();
    void CancelImage();

private:
    void SetUp(QImage const& picture, QString const& name, LayerBitmap* layer);
    void SetupPicture(QImage const& picture, QString const& name);
    void SetDrawing(bool enabled);
    // True when a picture was painted.
    bool Confirm();

    QWidget* mpWidget;
    Painter* mpPainter;
    QImage mPicture;
    QImage mFullPicture;
    BoundingBox<float> mBox{3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    std::unique_ptr<BoundingBoxEditor> mpEditor;
    bool mFlipH = false;
    bool mFlipV = false;
    QString mName;
    LayerBitmap* mpLayer = nullptr;
    bool mIsActive = false;
    bool mIsReady = false;
    float mPreviewFactor = 1;
    QMutexLog mMutex{"ScalableImage_mutex", QMutex::Recursive};
    QWidget* mpControls = nullptr;
    QPushButton* mpButtonOk = nullptr;
    QPushButton* mpButtonCancel = nullptr;
};
