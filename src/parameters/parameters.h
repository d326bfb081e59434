#pragma once

#include <QMutexLocker>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "parameters/diagnostics.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_ids.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"
#include "parameters/qmutex_log.h"

// The parameters of one owner (a layer, a brush, the fluid engine, ...) by
// id of one enumeration Ids. "Parameters_mutex" guards the map, not the
// parameters' values.
//
// The registry shares ownership of its parameters. Clear, AddParameter over
// an existing id and the destructor drop the registry's share; a parameter
// another holder still shares (an undo action, a binding, a keyframe list:
// take the share with ShareParameter) lives on, any other is freed then.
//
// A typed lookup never fails: an id the registry lacks, or holds with a
// parameter of another class, yields a fresh stand-alone fallback of the
// asked class with a zero value, named with a prefix and the id's number
// ("UNKNOWN_SAFETY_FLOAT::7"). Writes through it reach nothing. Fallbacks
// stay valid as long as the registry exists.
//
// Clones the registry takes in (copies, SetValuesFrom) never carry the
// source's listeners.
template <class Ids>
class Parameters
{
public:
    Parameters()
        : mMutex("Parameters_mutex", QMutex::Recursive)
    {
    }

    ~Parameters()
    {
        QMutexLocker lock(&mMutex);
        mParameters.clear();
    }

    // Clones of every parameter of other, under the same ids and bound to the
    // same outside variables.
    Parameters(Parameters const& other)
        : mMutex("Parameters_mutex", QMutex::Recursive)
    {
        QMutexLocker lock(&other.mMutex);
        for (auto const& [id, parameter] : other.mParameters) {
            std::shared_ptr<Parameter> clone = TakeInClone(*parameter);
            mParameters[id] = clone;
            clone->OnChange();
        }
    }

    Parameters& operator=(Parameters const& other)
    {
        if (&other == this)
            return *this;
        Clear();
        QMutexLogPairLocker lock(mMutex, other.mMutex);
        for (auto const& [id, parameter] : other.mParameters)
            mParameters[id] = TakeInClone(*parameter);
        return *this;
    }

    // Removes every entry.
    void Clear()
    {
        QMutexLocker lock(&mMutex);
        mParameters.clear();
    }

    // Stores the parameter under the id, replacing a parameter stored there
    // before; the registry owns it from then on. The parameter is built with
    // the same id and its name from the id table.
    void AddParameter(Ids id, Parameter* parameter) { AddParameter(id, std::shared_ptr<Parameter>(parameter)); }

    void AddParameter(Ids id, std::shared_ptr<Parameter> parameter)
    {
        if (!parameter)
            return;
        QMutexLocker lock(&mMutex);
        mParameters[int(id)] = std::move(parameter);
    }

    bool HasParameter(Ids id) const
    {
        QMutexLocker lock(&mMutex);
        return mParameters.count(int(id)) != 0;
    }

    // The stored parameter, or null.
    Parameter* GetParameter(Ids id) const { return ShareParameter(id).get(); }

    // A share of the stored parameter, or null: what a holder keeps that must
    // outlive a Clear or the registry.
    std::shared_ptr<Parameter> ShareParameter(Ids id) const
    {
        QMutexLocker lock(&mMutex);
        auto const it = mParameters.find(int(id));
        return it == mParameters.end() ? nullptr : it->second;
    }

    // The stored parameter with the full name ("LayerParameterIds::OPACITY"), or null.
    Parameter* GetParameterByName(std::string const& name) const
    {
        QMutexLocker lock(&mMutex);
        for (auto const& entry : mParameters) {
            if (entry.second->mName == name)
                return entry.second.get();
        }
        return nullptr;
    }

    std::size_t Count() const
    {
        QMutexLocker lock(&mMutex);
        return mParameters.size();
    }

    // Calls function with every id and its parameter, in increasing id: the
    // entries present when the walk starts, each kept alive until it ends, so
    // the function may change the registry.
    void ForEachParameter(std::function<void (Ids, Parameter*)> const& function) const
    {
        for (auto const& [id, parameter] : Entries())
            function(Ids(id), parameter.get());
    }

    ParameterInt* GetInt(Ids id) const
    {
        return Typed<ParameterInt>(id, "GetInt", [&] {
            return MakeFallback<ParameterInt, int>(id, "UNKNOWN_SAFETY_INT::", 0, 1, 0);
        });
    }

    ParameterFloat* GetFloat(Ids id) const
    {
        return Typed<ParameterFloat>(id, "GetFloat", [&] {
            return MakeFallback<ParameterFloat, float>(id, "UNKNOWN_SAFETY_FLOAT::", 0.f, 1.f, 0.f);
        });
    }

    ParameterBool* GetBool(Ids id) const
    {
        return Typed<ParameterBool>(id, "GetBool", [&] {
            return MakeFallback<ParameterBool, bool>(id, "UNKNOWN_SAFETY_BOOL::", false);
        });
    }

    ParameterString* GetString(Ids id) const
    {
        return Typed<ParameterString>(id, "GetString", [&] {
            return MakeFallback<ParameterString, std::string>(id, "UNKNOWN_SAFETY_STRING::", std::string());
        });
    }

    ParameterColor* GetColor(Ids id) const
    {
        return Typed<ParameterColor>(id, "GetColor", [&] {
            return MakeFallback<ParameterColor, ColorA8>(id, "UNKNOWN_SAFETY_STRING::", ColorA8(0, 0, 0, 0));
        });
    }

    ParameterCoord2f* GetCoord2f(Ids id) const
    {
        return Typed<ParameterCoord2f>(id, "GetCoord2f", [&] {
            return MakeFallback<ParameterCoord2f, Coord2d<float>>(id, "UNKNOWN_SAFETY_STRING::", Coord2d<float>(0, 0));
        });
    }

    ParameterEnum* GetEnum(Ids id) const
    {
        // Nobody else can name it, so IsEnum of a fallback is false for every
        // enumeration a caller asks about.
        enum UnknownEnum : int
        {
        };
        return Typed<ParameterEnum>(id, "GetEnum", [&] {
            return MakeFallback<ParameterEnumTarget<UnknownEnum>, UnknownEnum>(id, "UNKNOWN_SAFETY_ENUM::",
                                                                                UnknownEnum(0));
        });
    }

    // UpdateTargetVar of every parameter; whether any of them changed.
    bool UpdateTargetVars()
    {
        QMutexLocker lock(&mMutex);
        bool changed = false;
        for (auto const& entry : mParameters)
            changed = entry.second->UpdateTargetVar() || changed;
        return changed;
    }

    // Adds the listener to every parameter now in the registry, for good;
    // with call_now it also runs at once for each unblocked one (posted when
    // thread is another thread). Parameters added later do not get it.
    void AddOnChangeCallback(QThread* thread, std::function<void (Parameter*)> const& function, bool call_now)
    {
        for (auto const& [id, parameter] : Entries())
            parameter->mOnChangeCallbacks.Add("", thread, function, call_now, parameter.get());
    }

    // Whether other holds every id of this registry with the same value. One-
    // sided: ids only other holds are not looked at.
    bool HasSameValuesAs(Parameters const* other) const
    {
        if (!other)
            return false;
        QMutexLogPairLocker lock(mMutex, other->mMutex);
        for (auto const& [id, parameter] : mParameters) {
            auto const it = other->mParameters.find(id);
            if (it == other->mParameters.end() || !parameter->HasSameValueAs(it->second.get()))
                return false;
        }
        return true;
    }

    // Every parameter takes the value of other's parameter of the same id
    // (numbers clamped to their own range); ids other lacks are left alone.
    void CopyValuesFrom(Parameters const* other)
    {
        if (!other || other == this)
            return;
        for (auto const& [parameter, source] : Pairs(*other))
            parameter->CopyValueFrom(source.get());
    }

    // Takes over other's values (numbers with their ranges), notifying the
    // listeners of each parameter that changes; an id this registry lacks
    // gets a clone without listeners, bound to the same outside variable.
    // Into an empty registry this makes a snapshot, and a snapshot applied
    // back restores the values.
    void SetValuesFrom(Parameters* other)
    {
        if (!other || other == this)
            return;
        {
            QMutexLogPairLocker lock(mMutex, other->mMutex);
            for (auto const& [id, source] : other->mParameters) {
                if (mParameters.count(id) == 0)
                    mParameters[id] = TakeInClone(*source);
            }
        }
        for (auto const& [parameter, source] : Pairs(*other))
            parameter->SetValueFrom(source.get());
    }

    // Writes nothing.
    void PrintAllParameters() const { QMutexLocker lock(&mMutex); }

private:
    using Entry = std::pair<int, std::shared_ptr<Parameter>>;

    // A fallback parameter over its own variable.
    template <class P, class V>
    struct Fallback
    {
        template <class... Args>
        Fallback(int id, std::string name, Args&&... args)
            : mParameter(&mVariable, id, std::move(name), std::forward<Args>(args)...)
        {
        }

        V mVariable{};
        P mParameter;
    };

    // Each parameter of this registry beside other's of the same id, as they
    // are now, in increasing id.
    std::vector<std::pair<std::shared_ptr<Parameter>, std::shared_ptr<Parameter>>> Pairs(Parameters const& other) const
    {
        QMutexLogPairLocker lock(mMutex, other.mMutex);
        std::vector<std::pair<std::shared_ptr<Parameter>, std::shared_ptr<Parameter>>> pairs;
        for (auto const& [id, parameter] : mParameters) {
            auto const it = other.mParameters.find(id);
            if (it != other.mParameters.end())
                pairs.emplace_back(parameter, it->second);
        }
        return pairs;
    }

    // The entries as they are now. Operations that may run listeners walk
    // this copy without the registry's lock: a listener may take locks of
    // its own (a layer manager's) that another thread holds while it reads
    // a parameter here, and a listener that changes the registry cannot pull
    // the map from under them.
    std::vector<Entry> Entries() const
    {
        QMutexLocker lock(&mMutex);
        return std::vector<Entry>(mParameters.begin(), mParameters.end());
    }

    static std::shared_ptr<Parameter> TakeInClone(Parameter const& source)
    {
        std::shared_ptr<Parameter> clone(source.Clone());
        clone->ClearOnChangeCallbacks();
        return clone;
    }

    template <class P, class Make>
    P* Typed(Ids id, char const* getter, Make const& make) const
    {
        QMutexLocker lock(&mMutex);
        Parameter* const found = GetParameter(id);
        if (!found)
            return make();
        if (auto const typed = dynamic_cast<P*>(found))
            return typed;
        print_error(std::string("Parameters::") + getter + "(" + to_string(id) + ") finds " + found->mName
                    + " of type " + ParameterType::ToString(found->mType) + "; using a fallback");
        return make();
    }

    template <class P, class V, class... Args>
    P* MakeFallback(Ids id, char const* prefix, Args&&... args) const
    {
        auto fallback = std::make_shared<Fallback<P, V>>(int(id), prefix + to_string(id), std::forward<Args>(args)...);
        P* const parameter = &fallback->mParameter;
        mFallbacks.push_back(std::move(fallback));
        return parameter;
    }

    std::map<int, std::shared_ptr<Parameter>> mParameters;
    // Every fallback handed out, freed with the registry.
    mutable std::vector<std::shared_ptr<void>> mFallbacks;
    mutable QMutexLog mMutex;
};
