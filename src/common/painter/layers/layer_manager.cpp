#include "common/painter/layers/layer_manager.h"

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager_host.h"
#include "debug/debug_log.h"

#include <QMutexLocker>
#include <QPointer>

#include <algorithm>
#include <sstream>

namespace {

// Ids pass through the parameter's float range map: its upper bound is the
// largest float that still converts to an int.
constexpr int kMaxLayerId = 2147483520;

} // namespace

LayerManager::LayerManager(LayerManagerHost* painter)
    : mMutex("mutex_LayerManager", QMutex::Recursive)
    , mCompositingMutex("mutex_LayerManagerCompositing", QMutex::Recursive)
    , mpPainter(painter)
{
    mpCurrentLayerIdParameter = new ParameterInt(&mCurrentLayerId, 0, "LayerManager::CurrentLayerId", -1, kMaxLayerId, -1);
    mpCanvas = mpPainter->GetCanvas();
    CreateTempCanvas();

    QMutexLocker lock(&mMutex);
    // No layer exists yet, so calling it now would hear nothing. A change
    // made on another thread is posted here: a call still queued when this
    // manager or the layer has gone must find them gone, not read them, so
    // the parameter is only compared with the layer's own.
    QPointer<LayerManager> const self(this);
    mLayerParameterChangedCallbacks.Add(thread(), [self](int id, Parameter* p) {
        if (!self || !p)
            return;
        Layer* const layer = self->GetLayer(id);
        if (layer && p == layer->GetParameters().GetBool(LayerParameterIds::IS_REFERENTIAL))
            self->KeepSingleReferentialLayer(layer);
    });
    mpCurrentLayerIdParameter->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [this](Parameter*) { mChanged = true; });
    lock.unlock();
    RemoveAllLayers();
}

LayerManager::~LayerManager()
{
    {
        QMutexLocker pass(&mCompositingMutex);
        QMutexLocker lock(&mMutex);
        for (auto& [id, layer] : mLayers)
            delete layer;
        mLayers.clear();
        for (auto const& handle : mParameterListeners) {
            if (auto record = handle.lock())
                record->mDisabled = true;
        }
        for (auto const& handle : mRedrawListeners) {
            if (auto record = handle.lock())
                record->mDisabled = true;
        }
        std::ostringstream statistics;
        statistics << mStatistics;
        DBG_STATISTICS(QString(58, QChar('=')));
        DBG_STATISTICS("Layer Manager statistics:\n" + QString::fromStdString(statistics.str()));
    }
    delete mpCurrentLayerIdParameter;
}

// Lookups.

Layer* LayerManager::GetLayer(int id) const
{
    QMutexLocker lock(&mMutex);
    auto const it = mLayers.find(id);
    return it == mLayers.end() ? nullptr : it->second;
}

bool LayerManager::HasLayer(int id) const
{
    QMutexLocker lock(&mMutex);
    return mLayers.count(id) != 0;
}

Layer* LayerManager::GetLayerAt(int position) const
{
    QMutexLocker lock(&mMutex);
    if (position < 0 || position >= int(mOrder.size()))
        return nullptr;
    return GetLayer(mOrder[std::size_t(position)]);
}

int LayerManager::GetLayerIdAt(int position) const
{
    QMutexLocker lock(&mMutex);
    if (position < 0 || position >= int(mOrder.size()))
        return -1;
    return mOrder[std::size_t(position)];
}

int LayerManager::GetLayerPosition(int id) const
{
    QMutexLocker lock(&mMutex);
    auto const it = mPositions.find(id);
    return it == mPositions.end() ? -1 : it->second;
}

int LayerManager::GetLayersCount() const
{
    QMutexLocker lock(&mMutex);
    return int(mLayers.size());
}

std::vector<int> LayerManager::GetOrder() const
{
    QMutexLocker lock(&mMutex);
    return mOrder;
}

Layer* LayerManager::GetCurrentLayer() const
{
    QMutexLocker lock(&mMutex);
    return mpCurrentLayer;
}

int LayerManager::GetCurrentLayerId() const
{
    QMutexLocker lock(&mMutex);
    return mpCurrentLayer ? mCurrentLayerId : -1;
}

int LayerManager::GetCurrentLayerIndex() const
{
    QMutexLocker lock(&mMutex);
    return mpCurrentLayer ? GetLayerPosition(mCurrentLayerId) : -1;
}

Layer* LayerManager::GetFirstLayerOfType(LayerType::Enum type) const
{
    QMutexLocker lock(&mMutex);
    for (auto const& [id, layer] : mLayers) {
        if (layer->GetType() == type)
            return layer;
    }
    return nullptr;
}

Layer* LayerManager::GetReferentialLayer() const
{
    QMutexLocker lock(&mMutex);
    for (auto const& [id, layer] : mLayers) {
        if (layer->IsReferential())
            return layer;
    }
    return nullptr;
}

bool LayerManager::IsCurrentLayerLocked() const
{
    QMutexLocker lock(&mMutex);
    return mpCurrentLayer && mpCurrentLayer->IsLocked();
}

bool LayerManager::IsCurrentLayerVisible() const
{
    QMutexLocker lock(&mMutex);
    return mpCurrentLayer && mpCurrentLayer->IsVisible();
}

LayerManager::CurrentLayerFacts LayerManager::GetCurrentLayerFacts() const
{
    QMutexLocker lock(&mMutex);
    CurrentLayerFacts facts;
    if (!mpCurrentLayer)
        return facts;
    facts.present = true;
    facts.visible = mpCurrentLayer->IsVisible();
    facts.locked = mpCurrentLayer->IsLocked();
    facts.bitmapFamily = dynamic_cast<LayerBitmap*>(mpCurrentLayer) != nullptr;
    facts.type = mpCurrentLayer->GetType();
    return facts;
}

std::vector<int> LayerManager::GetLayerPositions(std::vector<int> const& ids) const
{
    QMutexLocker lock(&mMutex);
    std::vector<int> positions;
    positions.reserve(ids.size());
    for (int id : ids)
        positions.push_back(GetLayerPosition(id));
    return positions;
}

void LayerManager::Print(std::ostream& os) const
{
    QMutexLocker lock(&mMutex);
    for (auto const& [id, layer] : mLayers)
        os << "total:" << mLayers.size() << " id:" << id << " pos:" << GetLayerPosition(id)
           << " type:" << int(layer->GetType()) << "\n";
}

bool LayerManager::CheckConsistency() const
{
    QMutexLocker lock(&mMutex);
    if (mOrder.size() != mLayers.size() || mPositions.size() != mLayers.size())
        return false;
    for (std::size_t i = 0; i < mOrder.size(); ++i) {
        auto const it = mPositions.find(mOrder[i]);
        if (!mLayers.count(mOrder[i]) || it == mPositions.end() || it->second != int(i))
            return false;
    }
    return !mpCurrentLayer || (mLayers.count(mCurrentLayerId) && mLayers.at(mCurrentLayerId) == mpCurrentLayer);
}

// Changing the set.

void LayerManager::RebuildPositions()
{
    for (std::size_t i = 0; i < mOrder.size(); ++i)
        mPositions[mOrder[i]] = int(i);
}

void LayerManager::AddLayer(Layer* layer, int position)
{
    if (!layer)
        return;
    {
        QMutexLocker lock(&mMutex);
        int const n = int(mLayers.size());
        mLayersAboutToChangeCallbacks.Process("LayerManager");
        int const id = layer->GetId();
        // Its picture may have been written while out of the stack without a
        // report that reached anyone.
        if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer))
            bitmap->mpImage->ForgetTransparentTiles();
        mLayers[id] = layer;
        mOrder.push_back(id);
        mPositions[id] = n;
        // A position past the end appends, as -1 does.
        if (position >= 0 && position < n)
            MoveLayer(n, position);
        if (!mpCurrentLayer)
            SelectLayer(id, true);
    }
    CheckConsistency();
    KeepSingleReferentialLayer(layer);
    mLayersChangedCallbacks.Process("LayerManager");
}

bool LayerManager::MoveLayer(int from, int to)
{
    if (from == to)
        return true;
    int movedId = -1;
    int newPosition = -1;
    {
        QMutexLocker lock(&mMutex);
        int const n = int(mOrder.size());
        if (from < 0 || from >= n || to < 0 || to > n)
            return true;
        movedId = mOrder[std::size_t(from)];
        mOrder.erase(mOrder.begin() + from);
        int const target = from < to ? to - 1 : to;
        mOrder.insert(mOrder.begin() + target, movedId);
        RebuildPositions();
        newPosition = target;
    }
    if (newPosition == GetCurrentLayerIndex())
        mCurrentIndexChangedCallbacks.Process("LayerManager", newPosition);
    RedrawAllKeepingPixels();
    CheckConsistency();
    return true;
}

void LayerManager::RemoveLayer(int id, int position)
{
    int oldCurrent = -1;
    int newCurrent = -1;
    {
        QMutexLocker lock(&mMutex);
        if (!mLayers.count(id))
            return;
        if (GetLayerIdAt(position) != id)
            position = mPositions[id];
        mLayersAboutToChangeCallbacks.Process("LayerManager");
        if (mpCurrentLayer && mCurrentLayerId == id) {
            int const replacement = position + 1 < int(mLayers.size()) ? position + 1 : position - 1;
            if (replacement >= 0)
                SelectLayerAt(replacement, true);
            else
                ClearCurrentLayer();
        }
        oldCurrent = GetCurrentLayerIndex();
        mLayers.erase(id);
        mOrder.erase(mOrder.begin() + position);
        mPositions.erase(id);
        RebuildPositions();
        newCurrent = GetCurrentLayerIndex();
    }
    CheckConsistency();
    mLayersChangedCallbacks.Process("LayerManager");
    if (oldCurrent != newCurrent && GetLayerAt(newCurrent))
        mCurrentIndexChangedCallbacks.Process("LayerManager", newCurrent);
}

void LayerManager::RemoveLayerAt(int position)
{
    QMutexLocker lock(&mMutex);
    int const id = GetLayerIdAt(position);
    if (id >= 0)
        RemoveLayer(id, position);
}

void LayerManager::RemoveLayerById(int id)
{
    QMutexLocker lock(&mMutex);
    int const position = GetLayerPosition(id);
    if (position >= 0)
        RemoveLayer(id, position);
}

void LayerManager::RemoveLayersAt(std::vector<int> positions)
{
    QMutexLocker lock(&mMutex);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        RemoveLayerAt(positions[i]);
        for (std::size_t j = i + 1; j < positions.size(); ++j) {
            if (positions[j] > positions[i])
                --positions[j];
        }
    }
}

void LayerManager::RemoveAllLayers()
{
    // No pass may be mixing the layers deleted here.
    QMutexLocker pass(&mCompositingMutex);
    QMutexLocker lock(&mMutex);
    mLastLayerId = -1;
    mpCurrentLayer = nullptr;
    mCurrentLayerId = -1;
    mpCurrentLayerIdParameter->SetOutputValue(-1);
    mUpdateBox = BoundingBox<int>();
    RequestFullRedraw();
    for (auto& [id, layer] : mLayers)
        delete layer;
    mLayers.clear();
    mOrder.clear();
    mPositions.clear();
    mLayersChangedCallbacks.Process("LayerManager");
}

void LayerManager::MergeLayers(std::vector<int> positions, Layer* target)
{
    if (!target)
        return;
    std::sort(positions.begin(), positions.end());
    if (IsReversedOrder())
        std::reverse(positions.begin(), positions.end());
    for (int position : positions) {
        Layer* const layer = GetLayerAt(position);
        if (layer && layer->IsVisible())
            target->MergeFrom(layer);
    }
    CheckConsistency();
}

void LayerManager::SetReversedOrder(bool reversed)
{
    QMutexLocker lock(&mMutex);
    mReversedOrder = reversed;
}

bool LayerManager::IsReversedOrder() const
{
    QMutexLocker lock(&mMutex);
    return mReversedOrder;
}

// Selecting.

void LayerManager::SelectLayer(int id, bool writeParameter)
{
    SetCurrentLayer(-1, id, writeParameter);
}

void LayerManager::SelectLayerAt(int position, bool writeParameter)
{
    SetCurrentLayer(position, -1, writeParameter);
}

void LayerManager::SetCurrentLayer(int position, int id, bool writeParameter)
{
    Layer* layer = nullptr;
    int oldPosition = -1;
    {
        QMutexLocker lock(&mMutex);
        if (position < 0 && id < 0)
            return;
        layer = position >= 0 ? GetLayerAt(position) : GetLayer(id);
        if (!layer)
            return;
        oldPosition = GetCurrentLayerIndex();
    }
    if (layer != GetCurrentLayer()) {
        int const newId = layer->GetId();
        if (writeParameter)
            mpCurrentLayerIdParameter->SetOutputValue(newId);
        mCurrentLayerChangedDirectCallbacks.Process("LayerManager", newId);
        {
            QMutexLocker lock(&mMutex);
            mpCurrentLayer = layer;
            mCurrentLayerId = newId;
        }
        mCurrentLayerChangedCallbacks.Process("LayerManager", newId);
        layer->GetParameters().ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) {
            mCurrentLayerParameterChangedCallbacks.Process("LayerManager", newId, p);
        });
    }
    if (position != oldPosition && GetLayerAt(position))
        mCurrentIndexChangedCallbacks.Process("LayerManager", position);
}

void LayerManager::ClearCurrentLayer()
{
    mpCurrentLayerIdParameter->SetOutputValue(-1);
    mCurrentLayerChangedDirectCallbacks.Process("LayerManager", -1);
    {
        QMutexLocker lock(&mMutex);
        mpCurrentLayer = nullptr;
        mCurrentLayerId = -1;
    }
    mCurrentLayerChangedCallbacks.Process("LayerManager", -1);
}

void LayerManager::SetSelectedLayers(std::vector<int> positions)
{
    {
        QMutexLocker lock(&mMutex);
        int const current = GetCurrentLayerIndex();
        if (!positions.empty() && std::find(positions.begin(), positions.end(), current) == positions.end())
            SelectLayerAt(positions.front(), true);
    }
    emit Select_signal(QVector<int>(positions.begin(), positions.end()));
}

void LayerManager::KeepSingleReferentialLayer(Layer* layer)
{
    QMutexLocker lock(&mMutex);
    if (!layer || !layer->IsReferential())
        return;
    auto const it = mLayers.find(layer->GetId());
    if (it == mLayers.end() || it->second != layer)
        return;
    for (auto const& [id, other] : mLayers) {
        if (other != layer)
            other->SetReferential(false);
    }
}

// Listening.

void LayerManager::AddLayersChangedCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    QMutexLocker lock(&mMutex);
    mLayersChangedCallbacks.Add("LayerManager", thread, function, callNow && mpCurrentLayer);
}

void LayerManager::AddLayersAboutToChangeCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    QMutexLocker lock(&mMutex);
    mLayersAboutToChangeCallbacks.Add("LayerManager", thread, function, callNow && mpCurrentLayer);
}

void LayerManager::AddCurrentIndexChangedCallback(QThread* thread, std::function<void(int)> const& function,
                                                  bool callNow)
{
    QMutexLocker lock(&mMutex);
    int const position = GetCurrentLayerIndex();
    mCurrentIndexChangedCallbacks.Add("LayerManager", thread, function, callNow && position >= 0, position);
}

void LayerManager::AddCurrentLayerChangedCallback(QThread* thread, std::function<void(int)> const& function,
                                                  bool callNow)
{
    QMutexLocker lock(&mMutex);
    int const id = GetCurrentLayerId();
    mCurrentLayerChangedCallbacks.Add("LayerManager", thread, function, callNow && id >= 0, id);
}

void LayerManager::AddCurrentLayerChangedDirectCallback(std::function<void(int)> const& function, bool callNow)
{
    QMutexLocker lock(&mMutex);
    int const id = GetCurrentLayerId();
    mCurrentLayerChangedDirectCallbacks.Add("LayerManager", function, callNow && id >= 0, id);
}

void LayerManager::AddCurrentLayerParameterChangedCallback(QThread* thread,
                                                           std::function<void(int, Parameter*)> const& function,
                                                           bool callNow)
{
    QMutexLocker lock(&mMutex);
    mCurrentLayerParameterChangedCallbacks.Add(thread, function);
    if (!callNow || !mpCurrentLayer)
        return;
    int const id = mCurrentLayerId;
    mpCurrentLayer->GetParameters().ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) {
        mCurrentLayerParameterChangedCallbacks.Execute("LayerManager", thread, function, id, p);
    });
}

void LayerManager::AddLayerParameterChangedCallback(QThread* thread, std::function<void(int, Parameter*)> const& function,
                                                    bool callNow)
{
    QMutexLocker lock(&mMutex);
    mLayerParameterChangedCallbacks.Add(thread, function);
    if (!callNow)
        return;
    for (auto const& [id, layer] : mLayers) {
        int const layerId = id;
        layer->GetParameters().ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) {
            mLayerParameterChangedCallbacks.Execute("LayerManager", thread, function, layerId, p);
        });
    }
}

void LayerManager::AddBackgroundColorChangedCallback(QThread* thread, std::function<void(ColorA8)> const& function,
                                                     bool callNow)
{
    QMutexLocker lock(&mMutex);
    mBackgroundColorChangedCallbacks.Add("LayerManager", thread, function, callNow, mBackgroundColor);
}

void LayerManager::AddDrawnOnCanvasCallback(DrawnOnCanvasCallbacks::Function const& function)
{
    mDrawnOnCanvasCallbacks.Add(function);
}
