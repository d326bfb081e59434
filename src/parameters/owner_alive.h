#pragma once

#include <memory>

// Tells a listener whether the object that registered it still exists. The
// owner holds an OwnerAlive member and calls Release first thing in its
// destructor; a callback captures a Handle and asks Get, which is null once
// the owner is gone. For listeners run on the owner's thread (or while the
// owner cannot be destroyed): Get does not keep the owner alive.
template <class T>
class OwnerAlive
{
public:
    explicit OwnerAlive(T* owner) : mOwner(std::make_shared<T*>(owner)) {}
    OwnerAlive(OwnerAlive const&) = delete;
    OwnerAlive& operator=(OwnerAlive const&) = delete;

    class Handle
    {
    public:
        T* Get() const
        {
            std::shared_ptr<T*> const owner = mOwner.lock();
            return owner ? *owner : nullptr;
        }

    private:
        friend class OwnerAlive;
        explicit Handle(std::weak_ptr<T*> owner) : mOwner(std::move(owner)) {}
        std::weak_ptr<T*> mOwner;
    };

    Handle GetHandle() const { return Handle(mOwner); }
    // From here on every handle's Get is null.
    void Release() { mOwner.reset(); }

private:
    std::shared_ptr<T*> mOwner;
};
