#pragma once

#include <iosfwd>
#include <string>

#include "parameters/callbacks.h"

// The value type of a parameter; the numbers are stored in files and undo data.
namespace ParameterType {

// Any int may be held, so a type read from outside compares and prints safely.
enum Enum : int
{
    INT = 0,
    FLOAT = 1,
    BOOL = 2,
    ENUM = 3,
    STRING = 4,
    COLOR = 5,
    COORD2I = 6,
    COORD2F = 7,
};

// "INT", "FLOAT", ..., or "!!!UNKNOWN_TYPE!!!" for any other value.
char const* ToString(Enum type);

} // namespace ParameterType

// The base of every observable value: identity, the generic change listeners
// and the operations code uses without knowing the value type. An operation a
// level does not implement raises std::runtime_error naming class and
// operation.
//
// The identity fields are written only while the parameter is built. Values
// are not guarded by any lock of the parameter: owners serialise access.
class Parameter
{
public:
    Parameter(ParameterType::Enum type, int id, std::string const& name);
    virtual ~Parameter();

    Parameter& operator=(Parameter const&) = delete;

    // A new parameter of the concrete class with the same identity, value and
    // outside variable; the caller owns it.
    virtual Parameter* Clone() const = 0;

    // Whether the outside variable differs from the value.
    virtual bool Changed();
    // Writes the value into the outside variable when they differ; returns whether they did.
    virtual bool UpdateTargetVar();
    // Takes the value of another parameter of the same class.
    virtual void CopyValueFrom(Parameter* other);
    virtual void ClearOnChangeCallbacks();
    // Tells the listeners about a change.
    virtual void OnChange();
    // Makes the outside variable's value the last value reported.
    virtual void ResetOnChange();
    // Takes the value (for numbers also the range) of another parameter of the same class.
    virtual void SetValueFrom(Parameter* other);
    virtual bool HasSameValueAs(Parameter const* other) const;
    // Equal as the user interface shows them: numbers by input value, the
    // others by stored value. Parameters of different types are never equal.
    bool HasSameInputValueAs(Parameter const* other) const;
    virtual std::string ValueToString() const;
    // Reads the value from text; false, with nothing changed, when it cannot.
    virtual bool ValueFromString(std::string const& text);
    virtual void BlockCallbacks(bool blocked);
    // id:<id> name:<name> type:<TYPE>, followed by the value fields of the concrete class.
    virtual std::ostream& Print(std::ostream& os) const;

    int mId;
    ParameterType::Enum mType;
    std::string mName;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, Parameter*> mOnChangeCallbacks;

protected:
    // For clones: the identity without the listeners.
    Parameter(Parameter const& other);

    // A value operation met a parameter of another class: leaves this one
    // unchanged and says so on standard error.
    void ReportClassMismatch(char const* operation, Parameter const* other) const;
};

// Prints a parameter of a known type; writes nothing for any other type value.
std::ostream& operator<<(std::ostream& os, Parameter const& parameter);
