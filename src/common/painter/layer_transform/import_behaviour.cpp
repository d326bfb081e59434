#include "common/painter/layer_transform/import_behaviour.h"

#include "common/core/image_file.h"
#include "common/core/messages.h"
#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/layer_fluid.h"
#include "parameters/scoped_guard.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QPainter>

#include <exception>
#include <new>
#include <stdexcept>

namespace {

QString const kImportedPicture = QStringLiteral("imported picture");

} // namespace

ImportBehaviour::ImportBehaviour(QString const& path, Painter* painter)
    : BitmapBehaviour(painter)
{
    InitFromFile(path);
}

ImportBehaviour::ImportBehaviour(QImage const& picture, QString const& name, Painter* painter)
    : BitmapBehaviour(painter)
{
    InitFromPicture(picture, name);
}

ImportBehaviour::~ImportBehaviour() = default;

QString ImportBehaviour::LayerBaseName(QString const& name)
{
    QString const base = QFileInfo(name).baseName();
    return base.isEmpty() ? kImportedPicture : base;
}

void ImportBehaviour::SetDrawing(bool enabled)
{
    if (ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr)
        tools->mCanDraw = enabled;
}

void ImportBehaviour::InitFromFile(QString const& path)
{
    try {
        QImage picture;
        load_image_file(picture, path);
        mPicture = picture;
        mName = path;
        SetDrawing(false);
    } catch (std::exception const& e) {
        mPicture = QImage();
        SetDrawing(true);
        show_error(tr("Unable to import the file '%1'.\n\nError: %2")
                       .arg(QFileInfo(path).absoluteFilePath(), exception_to_string(e)));
    }
}

void ImportBehaviour::InitFromPicture(QImage const& picture, QString const& name)
{
    try {
        if (picture.isNull())
            throw std::runtime_error(tr("Invalid image").toStdString());
        mPicture = picture;
        mName = name.isEmpty() ? kImportedPicture : name;
        SetDrawing(false);
    } catch (std::exception const& e) {
        mPicture = QImage();
        SetDrawing(true);
        show_error(tr("Unable to import the image.\n\nError: %1").arg(exception_to_string(e)));
    }
}

void ImportBehaviour::Cancel()
{
    std::shared_ptr<TransformBehaviour> const self = shared_from_this();
    mpPainter->Exec([self, this] { CancelStep(); }, "");
}

void ImportBehaviour::Confirm(AffineTransformMapper const& contentToCanvas)
{
    std::shared_ptr<TransformBehaviour> const self = shared_from_this();
    AffineTransformMapper const mapper = contentToCanvas;
    mpPainter->Exec([self, this, mapper] { ConfirmStep(mapper); }, "");
}

void ImportBehaviour::CancelStep()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    QMutexLocker lock(&mMutex);
    SetDrawing(true);
}

void ImportBehaviour::ConfirmStep(AffineTransformMapper const& mapper)
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    // Brushes come back however the step ends.
    ScopedGuard const drawing([this] { SetDrawing(true); });
    try {
        QMutexLocker lock(&mMutex);
        LayersModel* const model = mpPainter->GetLayersModel();
        LayerManager* const layers = mpPainter->GetLayerManager();
        if (!layers || mPicture.isNull())
            return;
        QString const name = layers->MakeUniqueLayerName(LayerBaseName(mName));
        LayerFluid* layer = nullptr;
        if (model) {
            layer = dynamic_cast<LayerFluid*>(model->CreateNewLayer(LayerType::FLUID, 0, true));
            // Row 0 is only renamed once it is known to be the new layer.
            if (!layer || !layer->mpImage || layers->GetLayerAt(0) != layer)
                return;
            model->setData(model->index(0, 2), QVariant(name), Qt::EditRole);
        } else {
            // Without the layers list's model the stack is changed directly,
            // as the Layers panel does, without a record of the new layer.
            Layer* const created = layers->CreateNewLayer(LayerType::FLUID, ColorA8(0, 0, 0, 0));
            layer = dynamic_cast<LayerFluid*>(created);
            if (!layer || !layer->mpImage) {
                delete created;
                return;
            }
            layers->AddLayer(layer, 0);
            layers->SelectLayer(layer->GetId(), true);
            layer->SetName(name.toStdString());
        }
        mpPainter->SetIsSaved(false);

        // Drawn premultiplied, as the layer keeps its pixels, so that the
        // picture's alpha survives; Source replaces what lies under it.
        {
            QImage target = wrap_image_in_qimage(layer->mpImage);
            QPainter painter(&target);
            painter.setTransform(ToQTransform(mapper), false);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(Qt::NoPen);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), mPicture);
        }
        lock.unlock();

        layer->SetMidAFromImageAlpha();
        Fluid* const controller = mpPainter->GetFluid();
        if (FluidEngine* const engine = controller ? controller->GetEngine() : nullptr) {
            engine->LoadFromLayerFluid(layer, layers);
            engine->UpdateAll();
        }
        mpPainter->ActionFluidEnd();
        BoundingBox<int> const box(0, 0, layer->mpImage->mWidth - 1, layer->mpImage->mHeight - 1);
        layer->mpImage->Update(box);
        layers->DrawCurrentLayer(box, nullptr);
    } catch (std::exception const& e) {
        show_exception_error(e, tr("Unable to import the picture."));
    }
}
