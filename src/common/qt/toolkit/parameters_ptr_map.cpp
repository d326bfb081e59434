#include "common/qt/toolkit/parameters_ptr_map.h"

ParameterBinding::~ParameterBinding()
{
    if (mpParameter)
        mpParameter->mOnChangeCallbacks.Remove(mListener);
}

ParameterBinding* ParametersPtrMap::Add(std::unique_ptr<ParameterBinding> binding)
{
    mBindings.push_back(std::move(binding));
    return mBindings.back().get();
}

void ParametersPtrMap::Clear()
{
    mBindings.clear();
}
