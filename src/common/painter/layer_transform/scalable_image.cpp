#include "common/painter/layer_transform/scalable_image.h"

#include "common/core/dpi_manager.h"
#include "common/core/image_file.h"
#include "common/core/messages.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/images/image.h"
#include "common/painter/images/resample_bilinear.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/layer_fluid.h"
#include "parameters/exec_in_thread.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

int round_away(float v) { return int(std::lround(v)); }

} // namespace

ScalableImage::ScalableImage(Painter* painter, QWidget* widget)
    : QObject(widget)
    , mpWidget(widget)
    , mpPainter(painter)
{
    mpControls = new QWidget(widget);
    mpControls->setObjectName("mpScalableImageControls");
    auto* const layout = new QHBoxLayout(mpControls);
    layout->setContentsMargins(2, 2, 2, 2);
    mpButtonOk = new QPushButton(tr("Ok"), mpControls);
    mpButtonCancel = new QPushButton(tr("Cancel"), mpControls);
    layout->addWidget(mpButtonOk);
    layout->addWidget(mpButtonCancel);
    connect(mpButtonOk, &QPushButton::clicked, this, &ScalableImage::PlaceImage);
    connect(mpButtonCancel, &QPushButton::clicked, this, &ScalableImage::CancelImage);
    mpControls->hide();
    if (painter)
        connect(painter, &PainterQtInterface::PainterCoreInitialized, this, &ScalableImage::OnPainterCoreInitialized);
}

ScalableImage::~ScalableImage() = default;

void ScalableImage::OnPainterCoreInitialized()
{
    Viewport* const viewport = mpPainter->GetViewport();
    // The editor only reads the pointer state it is given.
    mpEditor = std::make_unique<BoundingBoxEditor>(const_cast<Mouse*>(mpPainter->GetMouseGui()), viewport);
    mpEditor->mCursorDirty = true;
    // Corners only scale: the picture is never turned.
    mpEditor->mKeyModifier = 2;
    mpEditor->mNoRotation = true;
    mpEditor->mScaleAboutPivot = false;
    if (viewport)
        mpEditor->SetSnapHandler(std::make_shared<BboxEditorSnapHandler>(viewport, mpEditor.get()));
}

void ScalableImage::SetDrawing(bool enabled)
{
    if (ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr)
        tools->mCanDraw = enabled;
}

void ScalableImage::InitImage(QImage const& picture, QString const& name, LayerBitmap* layer)
{
    {
        QMutexLocker lock(&mMutex);
        mIsReady = false;
        SetIsActive(true);
    }
    mpPainter->Exec([this, picture, name, layer] { SetUp(picture, name, layer); }, "");
}

void ScalableImage::SetUp(QImage const& picture, QString const& name, LayerBitmap* layer)
{
    try {
        QMutexLocker lock(&mMutex);
        if (!picture.isNull()) {
            mpLayer = nullptr;
            SetupPicture(picture, name);
        } else if (layer) {
            if (mpLayer)
                Discard();
            mpLayer = layer;
            layer->SetDoRender(false);
            SetupPicture(image_to_new_qimage(layer->mpImage), QString());
        } else {
            mpLayer = nullptr;
            QImage read;
            load_image_file(read, name);
            SetupPicture(read, name);
        }
        SetDrawing(false);
    } catch (std::exception const& e) {
        SetDrawing(true);
        if (!picture.isNull())
            show_error(tr("Unable to import the image.\n\nError: %1").arg(exception_to_string(e)));
        else if (layer)
            show_error(tr("Unable to move the layer.\n\nError: %1").arg(exception_to_string(e)));
        else
            show_error(tr("Unable to import the file '%1'.\n\nError: %2")
                           .arg(QFileInfo(name).absoluteFilePath(), exception_to_string(e)));
    }
}

void ScalableImage::SetupPicture(QImage const& picture, QString const& name)
{
    QMutexLocker lock(&mMutex);
    if (picture.isNull())
        throw std::runtime_error(tr("Invalid image").toStdString());
    float f = 1;
    float const limit = float(mMaxSize - 1) * float(mMaxSize - 1);
    while (float(picture.height()) * float(picture.width()) * f * f > limit)
        f *= 0.5f;
    mPreviewFactor = f;
    QImage working = picture;
    mFullPicture = QImage();
    if (f != 1) {
        mFullPicture = picture.copy();
        working = picture.scaled(int(std::floor(double(picture.width()) * f + 0.5)),
                                 int(std::floor(double(picture.height()) * f + 0.5)), Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
        if (mFullPicture.isNull() || working.isNull())
            throw std::bad_alloc();
    }
    mPicture = working.copy();
    if (mPicture.isNull())
        throw std::bad_alloc();
    mName = name.isEmpty() ? QStringLiteral("imported picture") : name;

    float w = float(mPicture.width()) / f, h = float(mPicture.height()) / f;
    float const aspect = w / h;
    Canvas* const canvas = mpPainter->GetCanvas();
    float const cw = canvas ? float(canvas->GetWidth()) : w, ch = canvas ? float(canvas->GetHeight()) : h;
    float top;
    if (w > cw) {
        w = cw;
        h = cw / aspect;
    }
    if (h > ch) {
        h = ch;
        w = aspect * ch;
        top = 0;
    } else {
        top = (ch - h) * 0.5f;
    }
    float const left = (cw - w) * 0.5f;
    mBox = BoundingBox<float>(left, top, left + w, top + h);
    if (mpEditor) {
        mpEditor->mpObject = this;
        mpEditor->SetBoundingBox(Coord2d<float>(1, 1), Coord2d<float>(0, 0));
        mpEditor->mFrameColor = QColor(0, 0, 0);
    }
    mFlipH = false;
    mFlipV = false;
    mIsReady = true;
}

void ScalableImage::SetIsActive(bool active)
{
    mIsActive = active;
    QPointer<QWidget> controls(mpControls);
    exec_in_thread(
        thread(),
        [controls, active] {
            if (controls)
                controls->setVisible(active);
        },
        true, "");
}

int ScalableImage::GetSourceKind()
{
    QMutexLocker lock(&mMutex);
    if (mpLayer)
        return 1;
    return mPicture.isNull() ? 0 : 2;
}

QString ScalableImage::GetName()
{
    QMutexLocker lock(&mMutex);
    return QFileInfo(mName).baseName();
}

QImage ScalableImage::GetScaledPicture()
{
    QMutexLocker lock(&mMutex);
    if (mBox.IsEmpty() || mPicture.isNull())
        return QImage();
    return mPicture.scaled(int(mBox.x1 - mBox.x0), int(mBox.y1 - mBox.y0), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
}

QImage ScalableImage::GetPicture()
{
    QMutexLocker lock(&mMutex);
    return mPicture;
}

bool ScalableImage::HasFullPicture()
{
    QMutexLocker lock(&mMutex);
    return !mFullPicture.isNull();
}

float ScalableImage::GetPreviewFactor()
{
    QMutexLocker lock(&mMutex);
    return mPreviewFactor;
}

BoundingBox<float> ScalableImage::GetBox()
{
    QMutexLocker lock(&mMutex);
    return mBox;
}

void ScalableImage::Ok()
{
    mpPainter->Exec([this] { Confirm(); }, "");
}

void ScalableImage::PlaceImage()
{
    mpPainter->Exec(
        [this] {
            // Only a picture actually painted is announced as placed.
            bool const placed = mIsActive && Confirm();
            SetDrawing(true);
            if (placed)
                QMetaObject::invokeMethod(this, [this] { emit ImagePlaced(); }, Qt::QueuedConnection);
        },
        "");
}

void ScalableImage::CancelImage()
{
    mpPainter->Exec(
        [this] {
            if (mIsActive)
                Discard();
            SetDrawing(true);
            QMetaObject::invokeMethod(this, [this] { emit ImageCanceled(); }, Qt::QueuedConnection);
        },
        "");
}

void ScalableImage::Reset()
{
    QMutexLocker lock(&mMutex);
    SetIsActive(false);
    if (mpLayer) {
        mpLayer->SetDoRender(true);
        mpLayer = nullptr;
    }
    mIsReady = false;
    mPicture = QImage();
    mFullPicture = QImage();
}

void ScalableImage::Discard()
{
    QMutexLocker lock(&mMutex);
    Reset();
    if (LayerManager* const layers = mpPainter->GetLayerManager())
        layers->UpdateCurrentLayer();
}

bool ScalableImage::Confirm()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    QMutexLocker lock(&mMutex);
    LayerManager* const layers = mpPainter->GetLayerManager();
    // Nothing to paint before the set-up has a picture.
    if (!mIsReady || mPicture.isNull() || !layers)
        return false;
    try {
        auto* target = dynamic_cast<LayerFluid*>(mpLayer);
        bool const moving = target != nullptr;
        if (!target) {
            QString const name = layers->MakeUniqueLayerName(GetName());
            if (LayersModel* const model = mpPainter->GetLayersModel()) {
                target = dynamic_cast<LayerFluid*>(model->CreateNewLayer(LayerType::FLUID, 0, true));
                if (!target || layers->GetLayerAt(0) != target)
                    return false;
                model->setData(model->index(0, 2), QVariant(name), Qt::EditRole);
            } else {
                Layer* const created = layers->CreateNewLayer(LayerType::FLUID, ColorA8(0, 0, 0, 0));
                target = dynamic_cast<LayerFluid*>(created);
                if (!target) {
                    delete created;
                    return false;
                }
                layers->AddLayer(target, 0);
                layers->SelectLayer(target->GetId(), true);
                target->SetName(name.toStdString());
            }
        }
        if (!target->mpImage)
            return false;
        int const X0 = round_away(mBox.x0), Y0 = round_away(mBox.y0);
        int const X1 = round_away(mBox.x1) - 1, Y1 = round_away(mBox.y1) - 1;
        Coord2d<int> const boxSize = (X1 < X0 || Y1 < Y0) ? Coord2d<int>(0, 0) : Coord2d<int>(X1 - X0 + 1, Y1 - Y0 + 1);
        Coord2d<int> const offset(X0, Y0);
        SetIsActive(false);

        Image& image = *target->mpImage;
        int const w = image.mWidth, h = image.mHeight;
        Coord2d<int> const size(w, h);
        std::vector<ColorA8> source;
        Coord2d<int> sourceSize;
        bool flipH = mFlipH, flipV = mFlipV;
        if (moving) {
            source.assign(image.mpPixels, image.mpPixels + std::size_t(w) * h);
            sourceSize = size;
        } else {
            bool const full = !mFullPicture.isNull();
            QImage const picture = (full ? mFullPicture : mPicture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (picture.isNull())
                throw std::bad_alloc();
            sourceSize = Coord2d<int>(picture.width(), picture.height());
            source.resize(std::size_t(picture.width()) * picture.height());
            for (int y = 0; y < picture.height(); ++y)
                std::copy_n(reinterpret_cast<ColorA8 const*>(picture.constScanLine(y)), picture.width(),
                            source.begin() + std::ptrdiff_t(y) * picture.width());
            // The working picture is mirrored already.
            if (!full)
                flipH = flipV = false;
        }
        std::vector<ColorA8> pixels(std::size_t(w) * h);
        resample_bilinear_rgba(source.data(), pixels.data(), sourceSize, boxSize, offset, size, flipH, flipV);
        std::copy(pixels.begin(), pixels.end(), image.mpPixels);

        Fluid* const fluid = mpPainter->GetFluid();
        FluidEngine* const engine = fluid ? fluid->GetEngine() : nullptr;
        if (moving) {
            std::vector<std::int32_t> flowIn(target->mpFlow, target->mpFlow + std::size_t(w) * h), flow(flowIn.size());
            resample_bilinear_int(flowIn.data(), flow.data(), size, boxSize, offset, size, mFlipH, mFlipV);
            target->SetFlowFrom(flow.data(), 0, 0, w);
            std::vector<float> midAIn(target->mpMidA, target->mpMidA + std::size_t(w) * h), midA(midAIn.size());
            resample_bilinear_float(midAIn.data(), midA.data(), size, boxSize, offset, size, mFlipH, mFlipV);
            target->SetMidAFrom(midA.data(), 0, 0, w);
        } else {
            target->SetMidAFromImageAlpha();
        }
        if (engine) {
            engine->LoadFromLayerFluid(target, layers);
            engine->UpdateAll();
        }
        mpPainter->ActionFluidEnd();

        BoundingBox<int> changed(std::max(0, X0), std::max(0, Y0), std::min(w - 1, X1), std::min(h - 1, Y1));
        if (Canvas* const canvas = mpPainter->GetCanvas()) {
            BoundingBox<int> const work = canvas->GetBBox();
            changed = BoundingBox<int>(std::max(changed.x0, work.x0), std::max(changed.y0, work.y0),
                                       std::min(changed.x1, work.x1), std::min(changed.y1, work.y1));
        }
        image.Update(changed);
        if (layers->GetCurrentLayer() != target)
            layers->SelectLayer(target->GetId(), true);
        layers->DrawCurrentLayer(BoundingBox<int>(0, 0, w - 1, h - 1), nullptr);
        mpPainter->SetIsSaved(false);
        Reset();
        return true;
    } catch (std::exception const& e) {
        show_exception_error(e, tr("Unable to place the picture."));
        Discard();
        return false;
    }
}

void ScalableImage::Draw(QPainter& painter)
{
    if (mIsReady) {
        QMutexLocker lock(&mMutex);
        Viewport* const viewport = mpPainter->GetViewport();
        if (!mPicture.isNull() && !mBox.IsEmpty() && viewport) {
            AffineTransformMapper const v = viewport->GetTransforms().forward;
            QTransform const view(v.m11, v.m12, 0, v.m21, v.m22, 0, v.dx, v.dy, 1);
            QTransform picture;
            picture.translate(mBox.x0, mBox.y0);
            picture.scale((mBox.x1 - mBox.x0) / mPicture.width(), (mBox.y1 - mBox.y0) / mPicture.height());
            painter.save();
            if (Canvas const* const canvas = viewport->mpCanvas) {
                BoundingBox<int> const full = canvas->GetFullBBox();
                QRect const area = view.mapRect(QRect(QPoint(full.x0, full.y0), QPoint(full.x1, full.y1)));
                painter.setClipRect(area.adjusted(0, 0, 1, 1), Qt::IntersectClip);
            }
            painter.setTransform(picture * view, false);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, v.sx < 1);
            painter.drawImage(QRectF(0, 0, mPicture.width(), mPicture.height()), mPicture);
            painter.restore();
        }
        if (mpEditor)
            mpEditor->Draw(painter);
    }
    if (mIsActive)
        SetControlsGeometry();
}

void ScalableImage::UpdateControls()
{
    if (mIsActive)
        SetControlsGeometry();
}

void ScalableImage::SetControlsGeometry()
{
    DpiManager& dpi = DpiManager::GetInstance();
    int const d = int(dpi.GetDpi() * dpi.GetDpiMultiplier());
    int const w = std::max(1, round_away(float(d) * 2.0833333f));
    int const h = std::max(1, round_away(float(d) * 0.3611111f));
    mpControls->setGeometry(mpWidget->width() / 2 - w / 2, mpWidget->height() - h, w, h);
}

BoundingBox<float> ScalableImage::GetBoundingBox() { return mBox; }

BoundingBox<float> ScalableImage::GetBoundingBoxRotated(Coord2d<int> centre, bool centred, float angle)
{
    QMutexLocker lock(&mMutex);
    double const c = std::cos(double(angle)), s = std::sin(double(angle));
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double px : {double(mBox.x0), double(mBox.x1)})
        for (double py : {double(mBox.y0), double(mBox.y1)}) {
            double const dx = px - centre.x, dy = py - centre.y;
            double const rx = dx * c - dy * s, ry = dx * s + dy * c;
            x0 = std::min(x0, rx);
            y0 = std::min(y0, ry);
            x1 = std::max(x1, rx);
            y1 = std::max(y1, ry);
        }
    if (centred) {
        double const mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
        x0 -= mx;
        x1 -= mx;
        y0 -= my;
        y1 -= my;
    }
    return BoundingBox<float>(float(x0), float(y0), float(x1), float(y1));
}

void ScalableImage::MoveBy(Coord2d<float> delta)
{
    QMutexLocker lock(&mMutex);
    mBox.x0 += delta.x;
    mBox.x1 += delta.x;
    mBox.y0 += delta.y;
    mBox.y1 += delta.y;
}

void ScalableImage::RotateScale(float divisor, float, Coord2d<float> centre)
{
    QMutexLocker lock(&mMutex);
    if (divisor == 0)
        return;
    float const k = 1 / divisor;
    mBox = BoundingBox<float>(centre.x + (mBox.x0 - centre.x) * k, centre.y + (mBox.y0 - centre.y) * k,
                              centre.x + (mBox.x1 - centre.x) * k, centre.y + (mBox.y1 - centre.y) * k);
    if (divisor < 0) {
        mFlipH = !mFlipH;
        mFlipV = !mFlipV;
        mPicture = mPicture.mirrored(true, true);
        std::swap(mBox.x0, mBox.x1);
        std::swap(mBox.y0, mBox.y1);
    }
}

void ScalableImage::ScaleAxis(int axis, float divisor, float, Coord2d<float> centre)
{
    QMutexLocker lock(&mMutex);
    if ((axis != 0 && axis != 1) || divisor == 0)
        return;
    if (axis == 0) {
        mBox.x0 = centre.x + (mBox.x0 - centre.x) / divisor;
        mBox.x1 = centre.x + (mBox.x1 - centre.x) / divisor;
        if (divisor < 0) {
            mFlipH = !mFlipH;
            mPicture = mPicture.mirrored(true, false);
            std::swap(mBox.x0, mBox.x1);
        }
    } else {
        mBox.y0 = centre.y + (mBox.y0 - centre.y) / divisor;
        mBox.y1 = centre.y + (mBox.y1 - centre.y) / divisor;
        if (divisor < 0) {
            mFlipV = !mFlipV;
            mPicture = mPicture.mirrored(false, true);
            std::swap(mBox.y0, mBox.y1);
        }
    }
}
