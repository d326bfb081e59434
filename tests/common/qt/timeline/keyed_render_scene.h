#pragma once

#include "animation/animation_manager.h"
#include "parameters/parameter_number.h"
#include "settings/settings.h"

// A field keyed at frames 10 and 20 over the playback range 1 to 30, set up
// for a final render; the animation and the "final_render" settings are put
// back as a fresh start has them at its end, whether the test passed or not.
class KeyedRenderScene
{
public:
    KeyedRenderScene()
    {
        AnimationManager& a = *AnimationManager::GetInstance();
        a.SetKeyframe(&mKeyed, Keyframe(10, {10}), false);
        a.SetKeyframe(&mKeyed, Keyframe(20, {20}), false);
        a.mMinFrame = 1;
        a.mMaxFrame = 30;
        a.mCurrentFrame = 1;
        a.mFinalRender = true;
    }
    ~KeyedRenderScene()
    {
        AnimationManager& a = *AnimationManager::GetInstance();
        a.RemoveKeyframes(&mKeyed);
        a.mMinFrame = 1;
        a.mMaxFrame = 100;
        a.mCurrentFrame = 1;
        a.mFinalRender = false;
        a.mRenderMode = false;
        Settings().remove("final_render");
    }
    KeyedRenderScene(KeyedRenderScene const&) = delete;
    KeyedRenderScene& operator=(KeyedRenderScene const&) = delete;

    static void Set(QString const& key, QVariant const& v)
    {
        Settings settings;
        settings.BeginGroup("final_render");
        settings.setValue(key, v);
        settings.endGroup();
    }

    ParameterFloat* Keyed() { return &mKeyed; }

private:
    float mValue = 0;
    ParameterFloat mKeyed{&mValue, 64, "FIELD_MASS", -1000, 1000, 0};
};
