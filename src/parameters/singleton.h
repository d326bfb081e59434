#pragma once

// The one instance of T, built thread-safely on first use and destroyed at exit.
template <class T>
struct Singleton
{
    static T& GetInstance()
    {
        static T instance;
        return instance;
    }
};
