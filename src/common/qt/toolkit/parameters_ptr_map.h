#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "parameters/callbacks.h"
#include "parameters/parameter.h"

// One binding of widgets to a parameter: the widget connections use it as
// their context, and it holds the parameter listener it registered.
class ParameterBinding : public QObject
{
    Q_OBJECT
public:
    using Listener = std::weak_ptr<Callbacks_Impl<CallbacksMode::THREAD_TARGETED, Parameter*>::Callback>;

    explicit ParameterBinding(Parameter* parameter)
        : mpParameter(parameter)
    {
    }
    // Takes the listener off the parameter; the parameter must still exist.
    ~ParameterBinding() override;

    Parameter* GetParameter() const { return mpParameter; }
    void SetListener(Listener const& listener) { mListener = listener; }

private:
    Parameter* mpParameter;
    Listener mListener;
};

// The widget-to-parameter bindings of a panel. Clear (and the destructor)
// disconnect and delete every binding; the panel clears the map before the
// parameters it bound go away.
class ParametersPtrMap
{
public:
    ParametersPtrMap() = default;
    ~ParametersPtrMap() { Clear(); }

    ParametersPtrMap(ParametersPtrMap const&) = delete;
    ParametersPtrMap& operator=(ParametersPtrMap const&) = delete;

    // The map owns the binding.
    ParameterBinding* Add(std::unique_ptr<ParameterBinding> binding);
    void Clear();
    std::size_t Size() const { return mBindings.size(); }

private:
    std::vector<std::unique_ptr<ParameterBinding>> mBindings;
};
