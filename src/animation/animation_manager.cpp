#include "animation/animation_manager.h"

AnimationManager* AnimationManager::GetInstance()
{
    static AnimationManager instance;
    return &instance;
}
