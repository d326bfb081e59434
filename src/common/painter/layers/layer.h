#pragma once

#include "common/painter/images/color_mix_mode.h"
#include "parameters/bounding_box.h"
#include "parameters/callbacks.h"
#include "parameters/parameters.h"

#include <QObject>

#include <functional>
#include <string>

class QThread;

// The kind of a layer. The values are stored in artwork files; 2 belongs to
// no layer class.
struct LayerType
{
    enum Enum : int
    {
        BITMAP = 0,
        EDITABLE = 1,
        CORONA = 3,
        FLUID = 4,
    };
};

// The base of every layer: kind, id, the six user-visible properties as
// observable parameters mirrored into plain fields, the render and
// show-water switches and two notification lists.
//
// The parameters are set from any thread; the mirrors follow only in
// UpdateParameters, once per painter main-loop pass, so a pass of the
// compositor sees one consistent state. The accessors read the parameters.
class Layer : public QObject
{
    Q_OBJECT

public:
    using ChangeCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED>;
    using ParameterChangeCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, Parameter*>;

    ~Layer() override;

    // Per-pass housekeeping; the layer manager calls it right after
    // UpdateParameters.
    virtual void Update();
    // To a new artwork size without its border; the borders are the border
    // widths before and after, scale whether vector content scales.
    virtual void Resize(int width, int height, bool scale, int oldBorder, int newBorder) = 0;
    virtual void MergeFrom(Layer* other) = 0;
    virtual void UpdateAll() = 0;
    virtual void UpdateRegion(BoundingBox<int> const& box) = 0;
    // Takes over every parameter of other (name and referential mark too).
    virtual void CopyFrom(Layer* other);
    virtual LayerType::Enum GetType() const;
    virtual void SetDoRender(bool render);
    // Brings the mirrors up to date; true when any of them changed.
    virtual bool UpdateParameters();

    int GetId() const { return mId; }

    float GetOpacity() const;
    bool IsVisible() const;
    bool IsLocked() const;
    ColorMixMode::Enum GetBlendingMode() const;
    std::string GetName() const;
    bool IsReferential() const;

    // Opacity 0 to 1, clamped.
    void SetOpacity(float opacity);
    void SetVisible(bool visible);
    void SetLocked(bool locked);
    void SetName(std::string const& name);
    void SetReferential(bool referential);
    void SetBlendingMode(ColorMixMode::Enum mode);

    // With call_now the listener hears every parameter at once (on its thread).
    std::weak_ptr<ParameterChangeCallbacks::Callback> AddOnParameterChangeCallback(
        QThread* thread, std::function<void(Parameter*)> const& function, bool call_now);
    void AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool call_now);

    // "Layer " followed by id + 1.
    static std::string DefaultName(int id);

    Parameters<LayerParameterIds::Enum>& GetParameters() { return mParameters; }

    // Mirrors of the parameters, as of the last UpdateParameters.
    float mOpacity = 1.0f;
    bool mVisible = true;
    bool mLocked = false;
    ColorMixMode::Enum mBlendMode = ColorMixMode::NORMAL;
    std::string mName;
    bool mReferential = false;

    // While false the compositor leaves the layer out.
    bool mDoRender = true;
    // While true the compositor draws the layer with NORMAL.
    bool mShowWater = false;

    ChangeCallbacks mChangeCallbacks;
    ParameterChangeCallbacks mParameterChangeCallbacks;

protected:
    Layer(LayerType::Enum type, int id);

    LayerType::Enum const mType;
    int const mId;
    Parameters<LayerParameterIds::Enum> mParameters;
};
