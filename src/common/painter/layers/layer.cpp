#include "common/painter/layers/layer.h"

#include <QString>
#include <QTextStream>

#include <climits>

#include "parameters/parameter_id_name.h"

std::string Layer::DefaultName(int id)
{
    QString name;
    QTextStream(&name) << "Layer " << (id + 1);
    return name.toUtf8().toStdString();
}

Layer::Layer(LayerType::Enum type, int id)
    : mType(type)
    , mId(id)
{
    mName = DefaultName(id);
    namespace Ids = LayerParameterIds;

    // Whole percent on the user's side, 0 to 1 stored.
    mParameters.AddParameter(Ids::OPACITY, new ParameterFloat(&mOpacity, Ids::OPACITY, parameter_id_name(Ids::OPACITY),
                                                              0.0f, 100.0f, 0.0f, 1.0f, 1.0f));
    mParameters.AddParameter(Ids::VISIBLE, new ParameterBool(&mVisible, Ids::VISIBLE, parameter_id_name(Ids::VISIBLE), true));
    mParameters.AddParameter(Ids::LOCKED, new ParameterBool(&mLocked, Ids::LOCKED, parameter_id_name(Ids::LOCKED), false));
    mParameters.AddParameter(Ids::BLENDING_MODE,
                             new ParameterEnumTarget<ColorMixMode::Enum>(&mBlendMode, Ids::BLENDING_MODE,
                                                                         parameter_id_name(Ids::BLENDING_MODE),
                                                                         ColorMixMode::NORMAL));
    mParameters.AddParameter(Ids::NAME, new ParameterString(&mName, Ids::NAME, parameter_id_name(Ids::NAME), mName));
    mParameters.AddParameter(Ids::IS_REFERENTIAL, new ParameterBool(&mReferential, Ids::IS_REFERENTIAL,
                                                                    parameter_id_name(Ids::IS_REFERENTIAL), false));

    // A parameter change reaches the parameter-change listeners, and through
    // them the change listeners, on the thread that made it.
    mParameters.AddOnChangeCallback(
        CALLBACKS_ANY_THREAD, [this](Parameter* p) { mParameterChangeCallbacks.Process("Layer", p); }, false);
    mParameterChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [this](Parameter*) { mChangeCallbacks.Process("Layer"); });
}

Layer::~Layer() = default;

void Layer::Update()
{
    UpdateParameters();
}

void Layer::CopyFrom(Layer* other)
{
    if (!other || other == this)
        return;
    mParameters.SetValuesFrom(&other->mParameters);
}

LayerType::Enum Layer::GetType() const
{
    return mType;
}

void Layer::SetDoRender(bool render)
{
    mDoRender = render;
}

bool Layer::UpdateParameters()
{
    return mParameters.UpdateTargetVars();
}

float Layer::GetOpacity() const
{
    return mParameters.GetFloat(LayerParameterIds::OPACITY)->mValue;
}

bool Layer::IsVisible() const
{
    return mParameters.GetBool(LayerParameterIds::VISIBLE)->mValue;
}

bool Layer::IsLocked() const
{
    return mParameters.GetBool(LayerParameterIds::LOCKED)->mValue;
}

ColorMixMode::Enum Layer::GetBlendingMode() const
{
    return ColorMixMode::Enum(mParameters.GetEnum(LayerParameterIds::BLENDING_MODE)->mValue);
}

std::string Layer::GetName() const
{
    return mParameters.GetString(LayerParameterIds::NAME)->mValue;
}

bool Layer::IsReferential() const
{
    return mParameters.GetBool(LayerParameterIds::IS_REFERENTIAL)->mValue;
}

void Layer::SetOpacity(float opacity)
{
    mParameters.GetFloat(LayerParameterIds::OPACITY)->SetOutputValue(opacity);
}

namespace {

template <class P, class T>
void set_value(P* parameter, T const& value)
{
    parameter->mValue = value;
    parameter->OnChange();
}

} // namespace

void Layer::SetVisible(bool visible)
{
    set_value(mParameters.GetBool(LayerParameterIds::VISIBLE), visible);
}

void Layer::SetLocked(bool locked)
{
    set_value(mParameters.GetBool(LayerParameterIds::LOCKED), locked);
}

void Layer::SetName(std::string const& name)
{
    set_value(mParameters.GetString(LayerParameterIds::NAME), name);
}

void Layer::SetReferential(bool referential)
{
    set_value(mParameters.GetBool(LayerParameterIds::IS_REFERENTIAL), referential);
}

void Layer::SetBlendingMode(ColorMixMode::Enum mode)
{
    set_value(mParameters.GetEnum(LayerParameterIds::BLENDING_MODE), int(mode));
}

std::weak_ptr<Layer::ParameterChangeCallbacks::Callback> Layer::AddOnParameterChangeCallback(
    QThread* thread, std::function<void(Parameter*)> const& function, bool call_now)
{
    auto handle = mParameterChangeCallbacks.Add(thread, function);
    if (!call_now || mParameterChangeCallbacks.IsBlocked())
        return handle;
    mParameters.ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) {
        mParameterChangeCallbacks.Execute("Layer", thread, function, p);
    });
    return handle;
}

void Layer::AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool call_now)
{
    mChangeCallbacks.Add("Layer", thread, function, call_now);
}
