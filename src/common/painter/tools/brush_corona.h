#pragma once

#include <atomic>
#include <vector>

#include "common/painter/tools/brush.h"
#include "common/painter/tools/corona_particles.h"

class CoronaFields;
class ImageOneFrameFloat;

// The generative engine behind Corona layers: a cloud of particles moved
// through the force of the Corona fields, one move of every particle per
// step, whose passes are counted in the float frame's cells. It does not
// follow the pointer.
//
// A step runs on the thread that calls Update (the Corona painting thread);
// the quality flags are written from others. The hits of one iteration are
// added to the cells in particle order whatever the team size, so the
// frame holds the same bits for any number of threads.
class BrushCorona : public Brush
{
public:
    // The speed factors of every 30th step, by variation type.
    static float const VARIATIONS[2][50];

    BrushCorona(Mouse const* mouse, int width, int height);
    ~BrushCorona() override;

    void UpdateParams() override {}
    // No cursor.
    BrushCursorShape const* GenerateCursor(Coord2d<float> position, float zoom) override;
    // One simulation step; nothing while not drawing, without a field set
    // or without a float frame to count into.
    void UpdateInternal(AffineTransformMapper const& view) override;
    // Speed 1, then Reset.
    void StartDrawingInternal(AffineTransformMapper const& view) override;
    bool Finished() const { return !IsDrawing(); }

    // Resumes a run: only the drawing flag; particles, generator, speed and
    // step count go on where they were.
    void Start();
    // Sizes the cloud for the field set's canvas, restarts the generator and
    // scatters around the canvas centre.
    void Reset();

    // The field set simulated, not owned.
    CoronaFields* mpCoronaFields = nullptr;
    CoronaParticles mParticles;
    float mSpeed = 1.0f;
    // Effects after a repaint; cleared while the user scrubs or drags.
    std::atomic<bool> mHighQuality{true};
    // Bilinear splats when both flags are on.
    std::atomic<bool> mAntiAliasing{true};

    // One cell addition of an iteration.
    struct Hit
    {
        int mCell;
        float mWeight;
    };

private:
    // Moves every particle once and, with splat, counts it.
    void Iterate(ImageOneFrameFloat& frame, bool tiling, bool bilinear, bool splat);
    template <bool Tiling, bool Bilinear, bool Splat, int Wave>
    void UpdateImpl(ImageOneFrameFloat& frame);

    // Particle blocks per piece of the parallel pass, and row bands of the
    // frame whose hits are added together.
    static constexpr int kBlocksPerPiece = 64;
    static constexpr int kHitBands = 16;
    // Per piece and row band, reused from iteration to iteration.
    std::vector<std::vector<Hit>> mHits;
};
