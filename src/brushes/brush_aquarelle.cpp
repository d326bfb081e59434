#include "brushes/brush_aquarelle.h"

#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/brush_texture_path.h"
#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/image.h"
#include "common/painter/tools/mouse.h"
#include "fluid/fluid_engine.h"
#include "parameters/parameter_number.h"
#include "parameters/diagnostics.h"
#include "parameters/parameter_string.h"
#include "settings/settings.h"

BrushSizeStepTable const& brush_size_steps()
{
    static BrushSizeStepTable const steps = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 16,
                                             18, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100};
    return steps;
}

BrushAquarelle::BrushAquarelle(ToolId::Enum id, Mouse const* mouse, int width, int height, Palette* palette)
    : Brush(id, mouse, width, height)
    , mpPalette(palette)
    , mpPosBuffer(std::make_unique<MousePosBuffer>(4, 4, Coord2d<float>(0, 0)))
    , mpFinishTimer(new QTimer(this))
{
    mpTexturePathParam = std::make_unique<ParameterString>(&mTexturePath, 0, "BrushAquarelle::TEXTURE_PATH", "");
    ReadLazyMouseStrength();
    mpFinishTimer->setSingleShot(true);
    connect(mpFinishTimer, &QTimer::timeout, this, [this] {
        mDrawing = false;
        mFinishing = false;
    });
}

BrushAquarelle::~BrushAquarelle() = default;

void BrushAquarelle::ReadLazyMouseStrength()
{
    Settings settings;
    settings.BeginGroup("tools");
    Stroke().mLazyMouseStrength = settings.GetValue("lazy_mouse_strength").toInt();
    settings.endGroup();
}

void BrushAquarelle::SetFinishing(bool on)
{
    mFinishing = on;
    if (on)
        mpFinishTimer->start(40);
    else if (mpFinishTimer->isActive())
        mpFinishTimer->stop();
}

void BrushAquarelle::StopFinishTimer()
{
    SetFinishing(false);
}

void BrushAquarelle::StartDrawingInternal(AffineTransformMapper const&)
{
    Stroke() = StrokeState{};
    mFirstDab = true;
    SetFinishing(false);
    ReadLazyMouseStrength();
    if (mpPrerendEngine) {
        int const r1 = aquarelle_rand();
        int const r2 = aquarelle_rand();
        mpPrerendEngine->mTextureOffsetY = int(float(r1) * 100.0f / 2147483648.0f - 50.0f);
        mpPrerendEngine->mTextureOffsetX = int(float(r2) * 100.0f / 2147483648.0f - 50.0f);
    }
    if (mpFluidEngine) {
        int* const ext = mpFluidEngine->mDabExtents;
        ext[0] = mpFluidEngine->GetWidth();
        ext[1] = 1;
        ext[2] = mpFluidEngine->GetHeight();
        ext[3] = 1;
        mDistanceSinceDab = 0;
    }
    mBatchCount = 0;
    mDabCount = 0;
    mpPosBuffer->Fill(mpMouse ? mpMouse->mPos : Coord2d<float>(0, 0));
    SnapshotParameters();
}

void BrushAquarelle::StopDrawing()
{
    Brush::StopDrawing();
    if (mStepCount == 1) {
        Stroke().mClick = true;
        mDabCount = 0;
    } else if (!Stroke().mClick) {
        bool const noTail = mToolId == ToolId::AQUARELLE_BLOW || mToolId == ToolId::AQUARELLE_WET
                            || mToolId == ToolId::AQUARELLE_DRY;
        if (mPressureReceived || !mNoPenInput || noTail)
            return;
    }
    mDrawing = true;
    SetFinishing(true);
}

void BrushAquarelle::RebuildFootprint()
{
    if (!mpPrerendEngine)
        return;
    mpPrerendEngine->ComputeMask(mSize, mHardness);
    mpPrerendEngine->ComputeLook(mToolId, mSize, mPressure);
}

void BrushAquarelle::SetBrushTexture(QString const& path)
{
    if (mpPrerendEngine)
        mpPrerendEngine->LoadBrushTexture(path);
}

bool BrushAquarelle::LoadTexture(QString const& path)
{
    if (!is_brush_texture_path_allowed(path)) {
        print_warning("Brush texture refused, not in a brush texture folder: " + path.toStdString());
        return false;
    }
    // A texture is scaled to 512 x 512: the header's size decides before a
    // pixel is decoded.
    QSize const size = QImageReader(path).size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxBrushTexturePixels) {
        print_warning("Brush texture refused, not a picture of at most 4096 x 4096 pixels: " + path.toStdString());
        return false;
    }
    try {
        SetBrushTexture(path);
    } catch (std::exception const& e) {
        print_warning(e.what());
        return false;
    }
    mpTexturePathParam->mValue = path.toUtf8().toStdString();
    mpTexturePathParam->OnChange();
    return true;
}

std::string BrushAquarelle::GetTexturePath() const
{
    return mpTexturePathParam->mValue;
}

float BrushAquarelle::GetCursorRadius(float scale) const
{
    if (scale < 0.01f)
        return 0.5f;
    return float(std::max(0.5, 0.9 * double(mCursorSize.load()) / double(scale)));
}

void BrushAquarelle::IncreaseBrushSize()
{
    ParameterFloat* const size = GetBrushSizeParam();
    if (!size)
        return;
    int const v = int(size->GetInputValue());
    BrushSizeStepTable const& steps = brush_size_steps();
    auto const it = std::lower_bound(steps.begin(), steps.end(), v);
    if (it == steps.end())
        return;
    int const next = (*it == v && it + 1 != steps.end()) ? *(it + 1) : *it;
    size->SetInputValue(float(next));
}

void BrushAquarelle::DecreaseBrushSize()
{
    ParameterFloat* const size = GetBrushSizeParam();
    if (!size)
        return;
    int const v = int(size->GetInputValue());
    BrushSizeStepTable const& steps = brush_size_steps();
    auto const it = std::lower_bound(steps.begin(), steps.end(), v);
    size->SetInputValue(float(it != steps.begin() ? *(it - 1) : steps.front()));
}

float BrushAquarelle::GetCursorScale(AffineTransformMapper const& view) const
{
    // A view that shows nothing gets the smallest circle.
    double const zoom = view.sx;
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        return 0.0f;
    return float(1.0 / zoom);
}

BrushCursorShape const* BrushAquarelle::GenerateCursor(Coord2d<float> centre, float scale)
{
    constexpr float kPi = 3.14159265f;
    BrushCursorShape& s = mCursor;
    s.mPoints.clear();
    s.mColors.clear();
    s.mCount = 0;
    s.mBox = BoundingBox<float>(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);

    float r = 0.5f;
    float a = 1.0053097f;
    if (!(scale < 0.01f)) {
        r = GetCursorRadius(scale);
        a = r <= 4.0f ? (0.24f * r + 0.04f) * kPi / r : kPi / r;
    }
    float angle = 0;
    float cx = 1, cy = 0;
    for (;;) {
        float const x = centre.x + r * cx;
        float const y = centre.y + r * cy;
        s.mPoints.push_back(x);
        s.mPoints.push_back(y);
        for (unsigned char c : {0, 0, 0, 255})
            s.mColors.push_back(c);
        s.mCount += 1;
        s.mBox.x0 = std::min(s.mBox.x0, x);
        s.mBox.y0 = std::min(s.mBox.y0, y);
        s.mBox.x1 = std::max(s.mBox.x1, x);
        s.mBox.y1 = std::max(s.mBox.y1, y);
        angle += a;
        // A step that is not a number or too small to move on ends the circle too.
        if (!(angle < 6.2831855f) || s.mCount >= 100000)
            break;
        cx = std::cos(angle);
        cy = std::sin(angle);
    }
    return &s;
}

namespace {

// Light over dark paint, dark over light paper.
int cursor_grey(int packed)
{
    int const m = (((packed >> 16) & 255) + ((packed >> 8) & 255) + (packed & 255)) / 3;
    if (m <= 170)
        return 255;
    if (m > 184)
        return 0;
    return 3145 - 17 * m;
}

} // namespace

BoundingBox<int> BrushAquarelle::DrawCursor(QPainter* painter, Coord2d<float> position,
                                            AffineTransformMapper const& view, Image const* background,
                                            int outsideColor)
{
    BrushCursorShape const* const shape = GenerateCursor(position, GetCursorScale(view));
    if (!shape || shape->mCount == 0)
        return BoundingBox<int>();
    QPen pen;
    pen.setWidth(1);
    int const n = shape->mCount;
    for (int i = 0; i < n; ++i) {
        float const x = shape->mPoints[2 * i];
        float const y = shape->mPoints[2 * i + 1];
        int packed = outsideColor;
        if (background && x > 0 && y > 0 && x < background->mWidth && y < background->mHeight) {
            ColorA8 const& c = background->mpPixels[int(y) * background->mWidth + int(x)];
            packed = (int(c.a) << 24) | (int(c.r) << 16) | (int(c.g) << 8) | int(c.b);
        }
        int const grey = cursor_grey(packed);
        pen.setColor(QColor(grey, grey, grey, 255));
        painter->setPen(pen);
        int const j = (i + 1) % n;
        painter->drawLine(QPointF(x, y), QPointF(shape->mPoints[2 * j], shape->mPoints[2 * j + 1]));
    }
    return BoundingBox<int>(int(shape->mBox.x0), int(shape->mBox.y0), int(shape->mBox.x1), int(shape->mBox.y1));
}
