#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/core/memory_retry.h"

#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>

#include <memory>
#include <new>
#include <set>
#include <stdexcept>

Layer* LayerManager::CreateNewLayer(LayerType::Enum type, ColorA8 color)
{
    mpPainter->FlushDataToLayer();
    int id;
    {
        QMutexLocker lock(&mMutex);
        id = ++mLastLayerId;
    }

    Image const* const canvasImage = mpCanvas->GetImageConst();
    int const w = canvasImage->mFullWidth;
    int const h = canvasImage->mFullHeight;
    std::unique_ptr<LayerBitmap> layer;
    bool const made = retry_on_bad_alloc(
        [&] {
            switch (type) {
            case LayerType::BITMAP:
                layer = std::make_unique<LayerBitmap>(w, h, id);
                break;
            case LayerType::EDITABLE:
                layer = std::make_unique<LayerEditable>(w, h, id, mpPainter->GetMouse(), mpPainter->GetViewport());
                break;
            case LayerType::CORONA:
            case LayerType::FLUID:
                layer.reset(mpPainter->CreateLayerOfType(type, w, h, id));
                break;
            }
        },
        [this] { return mpPainter->FreeMemory(); });
    if (!made)
        throw std::bad_alloc();
    if (!layer)
        throw std::runtime_error(QObject::tr("Invalid layer type.").toUtf8().toStdString());

    layer->SetName("Layer " + std::to_string(GetLayersCount() + 1));

    Image* const image = layer->mpImage;
    image->Fill(word_to_color(color_to_word(premultiply(color))));
    image->Update(BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1));

    auto const forward = [this, id](Parameter* p) {
        bool current;
        {
            QMutexLocker lock(&mMutex);
            current = mpCurrentLayer && id == mCurrentLayerId;
        }
        if (current)
            mCurrentLayerParameterChangedCallbacks.Process("LayerManager", id, p);
        mLayerParameterChangedCallbacks.Process("LayerManager", id, p);
    };
    auto parameterListener = layer->AddOnParameterChangeCallback(CALLBACKS_ANY_THREAD, forward, true);
    // Posted here from the threads that draw into the picture: a call still
    // queued when this manager goes must find it gone, not read it.
    QPointer<LayerManager> const self(this);
    auto redrawListener = image->AddUpdatedCallback(thread(), [self](BoundingBox<int> const box) {
        if (self)
            self->AddRedrawBox(box);
    }, true);
    {
        QMutexLocker lock(&mMutex);
        mParameterListeners.push_back(parameterListener);
        mRedrawListeners.push_back(redrawListener);
    }
    return layer.release();
}

LayerBitmap* LayerManager::CreateNewLayerBitmap(ColorA8 color)
{
    return dynamic_cast<LayerBitmap*>(CreateNewLayer(LayerType::BITMAP, color));
}

LayerEditable* LayerManager::CreateNewLayerEditable()
{
    return dynamic_cast<LayerEditable*>(CreateNewLayer(LayerType::EDITABLE, ColorA8(0, 0, 0, 0)));
}

LayerBitmap* LayerManager::CreateNewLayerFluid()
{
    return dynamic_cast<LayerBitmap*>(CreateNewLayer(LayerType::FLUID, ColorA8(0, 0, 0, 0)));
}

LayerBitmap* LayerManager::CreateNewLayerCorona()
{
    return dynamic_cast<LayerBitmap*>(CreateNewLayer(LayerType::CORONA, ColorA8(0, 0, 0, 0)));
}

LayerBitmap* LayerManager::AddNewLayerBitmap(ColorA8 color)
{
    LayerBitmap* const layer = CreateNewLayerBitmap(color);
    AddLayer(layer, -1);
    return layer;
}

LayerEditable* LayerManager::AddNewLayerEditable()
{
    LayerEditable* const layer = CreateNewLayerEditable();
    AddLayer(layer, -1);
    return layer;
}

LayerBitmap* LayerManager::AddNewLayerFluid()
{
    LayerBitmap* const layer = CreateNewLayerFluid();
    AddLayer(layer, -1);
    return layer;
}

LayerBitmap* LayerManager::AddNewLayerCorona()
{
    LayerBitmap* const layer = CreateNewLayerCorona();
    AddLayer(layer, -1);
    return layer;
}

Layer* LayerManager::DuplicateLayerAt(int position)
{
    Layer* const source = GetLayerAt(position);
    Layer* copy = nullptr;
    if (source) {
        switch (source->GetType()) {
        case LayerType::BITMAP:
            copy = AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
            break;
        case LayerType::EDITABLE:
            copy = AddNewLayerEditable();
            break;
        case LayerType::FLUID:
            copy = AddNewLayerFluid();
            break;
        default:
            break;
        }
    }
    if (copy)
        copy->CopyFrom(source);
    CheckConsistency();
    return copy;
}

QString LayerManager::MakeUniqueLayerName(QString const& name) const
{
    QStringList names;
    {
        QMutexLocker lock(&mMutex);
        for (int id : mOrder)
            names << QString::fromStdString(mLayers.at(id)->GetName());
    }
    if (!names.contains(name))
        return name;

    // The name is text, never a pattern: "a+b" must not match "aab 02".
    QRegularExpression const suffix("^" + QRegularExpression::escape(name) + " (\\d+)$");
    std::set<unsigned> used;
    for (QString const& other : names) {
        QRegularExpressionMatch const match = suffix.match(other);
        bool ok = false;
        unsigned const n = match.hasMatch() ? match.captured(1).toUInt(&ok) : 0;
        if (ok)
            used.insert(n);
    }
    unsigned n = 2;
    while (used.count(n))
        ++n;
    return QString("%1 %2").arg(name).arg(n, 2, 10, QChar('0'));
}
