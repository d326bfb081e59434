#include "common/painter/tools/raster_brush.h"

#include <algorithm>
#include <cfloat>

#include "common/painter/images/image.h"
#include "common/painter/tools/mouse.h"

namespace {

char const* parameter_name(ParameterIdTable const& table, int id)
{
    for (ParameterIdInfo const& row : table) {
        if (row.mValue == id)
            return row.mName;
    }
    return "";
}

} // namespace

template <class Ids>
RasterBrush<Ids>::RasterBrush(ToolId::Enum id, Mouse const* mouse, int width, int height)
    : Brush(id, mouse, width, height)
    , mpPositions(std::make_unique<MousePosBuffer>(4, 4, Coord2d<float>(0, 0)))
{
}

template <class Ids>
void RasterBrush<Ids>::AddFloatParameter(Ids id, float min, float max, float value, float* target)
{
    mParameters.AddParameter(id, new ParameterFloat(target, int(id), parameter_name(parameter_id_table(id), int(id)),
                                                    min, max, value));
    mCursorSize = mSize;
}

template <class Ids>
void RasterBrush<Ids>::AddDabParameters(float sizeMin, float size)
{
    AddFloatParameter(Ids::SIZE, sizeMin, 100.0f, size, &mSize);
    AddFloatParameter(Ids::OPACITY, 0.0f, 1.0f, 0.5f, &mOpacity);
    AddFloatParameter(Ids::HARDNESS, 0.0f, 5.0f, 0.0f, &mHardness);
    AddFloatParameter(Ids::STEP, 1.0f, 100.0f, 20.0f, &mStep);
}

template <class Ids>
void RasterBrush<Ids>::StopDrawing()
{
    Brush::StopDrawing();
    mFinished = true;
}

template <class Ids>
void RasterBrush<Ids>::UpdateParams()
{
    // SIZE, OPACITY and HARDNESS shape the dab; STEP and the rest do not.
    bool const reshape = mParameters.GetFloat(Ids(0))->Changed() || mParameters.GetFloat(Ids(1))->Changed()
        || mParameters.GetFloat(Ids(2))->Changed();
    mParameters.UpdateTargetVars();
    if (reshape)
        GenerateDab();
    mCursorSize = mSize;
}

template <class Ids>
void RasterBrush<Ids>::IncreaseBrushSize()
{
    ParameterFloat* const size = mParameters.GetFloat(Ids(0));
    size->SetOutputValue(float(double(size->mValue) * 1.1 + 1.0));
}

template <class Ids>
void RasterBrush<Ids>::DecreaseBrushSize()
{
    ParameterFloat* const size = mParameters.GetFloat(Ids(0));
    size->SetOutputValue(float(double(size->mValue) * 0.9090909090909091 - 1.0));
}

template <class Ids>
BrushCursorShape const* RasterBrush<Ids>::GenerateCursor(Coord2d<float> position, float scale)
{
    BrushCursorShape& c = mCursor;
    c.mPoints.clear();
    c.mColors.clear();
    c.mCount = 0;
    c.mBox = BoundingBox<float>(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    float const size = mCursorSize;
    // A size that is no positive number draws no circle rather than an endless one.
    if (!(size > 0.0f))
        return &mCursor;
    float const cx = float(int(position.x));
    float const cy = float(int(position.y));
    float const radius = size * scale;
    float const step = 3.1415927f / size;
    for (float a = 0.0f; double(a) <= 6.333185482025146; a += step) {
        float const x = std::cos(a) * radius + cx;
        float const y = std::sin(a) * radius + cy;
        c.mPoints.push_back(x);
        c.mPoints.push_back(y);
        c.mColors.insert(c.mColors.end(), {0, 0, 0, 255});
        ++c.mCount;
        c.mBox.x0 = std::min(c.mBox.x0, x);
        c.mBox.y0 = std::min(c.mBox.y0, y);
        c.mBox.x1 = std::max(c.mBox.x1, x);
        c.mBox.y1 = std::max(c.mBox.y1, y);
    }
    return &mCursor;
}

template <class Ids>
void RasterBrush<Ids>::ResetPressureParameters()
{
    mPressureParameters.Clear();
    mPressureParameters.SetValuesFrom(&mParameters);
}

template <class Ids>
std::unique_ptr<Image> RasterBrush<Ids>::CreateDabImage() const
{
    float const size = raster_dab::dab_radius(mSize);
    int const side = int(2.0f * size);
    int const R = int(size);
    auto image = std::make_unique<Image>(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            auto const v = (unsigned char)int(255.0f * mDab.At(x - R, y - R));
            image->mpPixels[std::size_t(y) * std::size_t(side) + std::size_t(x)] = ColorA8(v, v, v, 255);
        }
    }
    return image;
}

template <class Ids>
Coord2d<float> RasterBrush<Ids>::StartStroke(AffineTransformMapper const& m)
{
    mFirstDab = true;
    mFinished = false;
    mNoise.Seed(mDitherSeed);
    GenerateDab();
    Coord2d<float> const p = mpMouse ? raster_dab::map_position(m, mpMouse->mPos) : Coord2d<float>();
    mSamplePos = p;
    mpPositions->Fill(p);
    // A pen press may have raised the values before the stroke started.
    if (!mPressureOnParameters)
        ResetPressureParameters();
    return p;
}

template <class Ids>
bool RasterBrush<Ids>::BeginStep(AffineTransformMapper const& m)
{
    UpdateParams();
    if (!IsDrawing() || !mpMouse)
        return false;
    if (!mFirstDab && !mpMouse->mMoved)
        return false;
    mpPositions->Push(raster_dab::map_position(m, mpMouse->mPos));
    mChangedBox = BoundingBox<int>(mWidth - 1, mHeight - 1, 0, 0);
    return true;
}

template <class Ids>
void RasterBrush<Ids>::EndStep()
{
    BoundingBox<int>& b = mChangedBox;
    b.x0 = std::max(b.x0, 0);
    b.y0 = std::max(b.y0, 0);
    if (mpImage) {
        b.x1 = std::min(b.x1, mpImage->mWidth - 1);
        b.y1 = std::min(b.y1, mpImage->mHeight - 1);
        mpImage->Update(b);
    }
    mFirstDab = false;
}

template class RasterBrush<BrushSimpleParameterIds::Enum>;
template class RasterBrush<BrushEraserParameterIds::Enum>;
