#pragma once

class QPixmap;

// The animation model as the canvas reads it: the rendered picture of the
// current frame, when one is cached. The timeline and its frame cache grow
// from this class.
class AnimationManager
{
public:
    static AnimationManager* GetInstance();

    // Null when no picture of the current frame is cached.
    QPixmap* GetCurrentFramePixmap() const { return mpCurrentFramePixmap; }

    // The cached picture of the current frame; owned by the frame cache.
    QPixmap* mpCurrentFramePixmap = nullptr;

private:
    AnimationManager() = default;
};
