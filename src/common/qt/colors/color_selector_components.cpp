#include "common/qt/colors/color_selector_components.h"

#include <QColorDialog>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "common/qt/colors/color_selector_interface.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Transparent or faded to the alpha of a one-pixel edge.
inline QRgb with_alpha(QRgb rgb, int alpha)
{
    return (QRgb(alpha) << 24) | (rgb & 0xffffff);
}

} // namespace

ColorSelectorComponentInterface::ColorSelectorComponentInterface(ColorSelectorInterface* owner)
    : QObject(nullptr), mpOwner(owner)
{
}

void ColorSelectorComponentInterface::DrawMarker(QPainter* painter)
{
    double const r = (scaled_pixels(11) - scaled_pixels(4)) * 0.5;
    QRectF const circle(mMarkerX - r, mMarkerY - r, 2 * r, 2 * r);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(0, 0, 0, 255), scaled_pixels(4)));
    painter->drawEllipse(circle);
    painter->setPen(QPen(QColor(255, 255, 255, 255), scaled_pixels(2)));
    painter->drawEllipse(circle);
}

bool ColorSelectorComponentInterface::Contains(int x, int y) const
{
    return x >= 0 && y >= 0 && x < mWidth && y < mHeight;
}

void ColorSelectorComponentInterface::SetGeometry(int x, int y, int w, int h)
{
    mX = x;
    mY = y;
    mWidth = std::max(w, 2);
    mHeight = std::max(h, 2);
    mDirty = true;
}

void ColorSelectorComponentInterface::Render(QPainter* painter)
{
    painter->save();
    painter->translate(mX, mY);
    Paint(painter);
    painter->restore();
    mDirty = false;
}

bool ColorSelectorComponentInterface::HitTest(int x, int y) const
{
    int const lx = x - mX;
    int const ly = y - mY;
    if (Contains(lx, ly))
        return true;
    float const dx = float(lx) - float(mMarkerX);
    float const dy = float(ly) - float(mMarkerY);
    return std::sqrt(dx * dx + dy * dy) <= float(GetMarkerSize() * 0.5);
}

bool ColorSelectorComponentInterface::ProcessPointer(int x, int y, QEvent::Type type)
{
    return MovePointer(std::clamp(x - mX, 0, mWidth - 1), std::clamp(y - mY, 0, mHeight - 1), type);
}

double ColorSelectorComponentInterface::GetMarkerSize() const
{
    return scaled_pixels(11);
}

void ColorSelectorPointComponent::SetColor(QColor const& color)
{
    QPointF const point = mpOwner->GetPointOfColor(color);
    mPointX = point.x();
    mPointY = point.y();
    // The strip shows the colours each value gives with this point.
    if (mpOwner->mValueComponent && !mpOwner->mValueComponent->mStaticImage)
        mpOwner->mValueComponent->mDirty = true;
}

bool ColorSelectorPointComponent::MovePointer(int x, int y, QEvent::Type)
{
    if (std::abs(x - mPointX) <= 1e-12 && std::abs(y - mPointY) <= 1e-12)
        return false;
    mPointX = x;
    mPointY = y;
    mpOwner->SetColor(mpOwner->GetColorForPoint(x, y), false);
    return true;
}

void ColorSelectorValueComponent::SetColor(QColor const& color)
{
    mValue = mpOwner->GetValueOfColor(color);
    if (mpOwner->mPointComponent)
        mpOwner->mPointComponent->mDirty = true;
}

bool ColorSelectorValueComponent::MovePointer(int x, int y, QEvent::Type)
{
    int const value = GetValueAt(x, y);
    if (value == mValue)
        return false;
    mValue = value;
    mpOwner->SetColor(mpOwner->GetColorForValue(value), false);
    return true;
}

namespace {

// At most one rebuild per paint: when dirty, or when the size changed.
template <class Component>
void refresh_pixmap(Component* component)
{
    bool const resized =
        component->mWidth != component->mPixmapWidth || component->mHeight != component->mPixmapHeight;
    if (component->mDirty || resized) {
        component->mPixmapWidth = component->mWidth;
        component->mPixmapHeight = component->mHeight;
        component->UpdatePixmap();
    }
}

} // namespace

void ColorSelectorComponentRectangle::Paint(QPainter* painter)
{
    refresh_pixmap(this);
    painter->drawPixmap(0, 0, mPixmap);
    QPointF const marker = mpOwner->GetPointOfColor(mpOwner->GetColor()) + QPointF(0.5, 0.5);
    mMarkerX = marker.x();
    mMarkerY = marker.y();
    DrawMarker(painter);
}

void ColorSelectorComponentRectangle::UpdatePixmap()
{
    QImage image(mPixmapWidth, mPixmapHeight, QImage::Format_RGB32);
    if (image.isNull())
        return;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = mpOwner->GetColorForPoint(x, y).rgb();
    }
    mPixmap = QPixmap::fromImage(image);
}

int ColorSelectorComponentHSlider::GetValueAt(int x, int) const
{
    if (mWidth - 1 <= 0)
        return 0;
    return x * mpOwner->GetMaxValue() / (mWidth - 1);
}

void ColorSelectorComponentHSlider::UpdatePixmap()
{
    QImage image(mPixmapWidth, mPixmapHeight, QImage::Format_RGB32);
    if (image.isNull())
        return;
    // A column holds one value.
    QRgb* first = reinterpret_cast<QRgb*>(image.scanLine(0));
    for (int x = 0; x < image.width(); ++x)
        first[x] = mpOwner->GetColorForValue(GetValueAt(x, 0)).rgb();
    for (int y = 1; y < image.height(); ++y)
        std::copy(first, first + image.width(), reinterpret_cast<QRgb*>(image.scanLine(y)));
    mPixmap = QPixmap::fromImage(image);
}

void ColorSelectorComponentHSlider::Paint(QPainter* painter)
{
    refresh_pixmap(this);
    painter->drawPixmap(0, 0, mPixmap);
    float const max = float(mpOwner->GetMaxValue());
    mMarkerX = float(mWidth - 1) * float(mValue) / max;
    mMarkerY = float(mHeight) * 0.5f;
    DrawMarker(painter);
}

int ColorSelectorComponentVSlider::GetValueAt(int, int y) const
{
    if (mHeight - 1 <= 0)
        return 0;
    int const max = mpOwner->GetMaxValue();
    return max - y * max / (mHeight - 1);
}

void ColorSelectorComponentVSlider::UpdatePixmap()
{
    QImage image(mPixmapWidth, mPixmapHeight, QImage::Format_RGB32);
    if (image.isNull())
        return;
    // A row holds one value.
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + image.width(), mpOwner->GetColorForValue(GetValueAt(0, y)).rgb());
    }
    mPixmap = QPixmap::fromImage(image);
}

void ColorSelectorComponentVSlider::Paint(QPainter* painter)
{
    refresh_pixmap(this);
    painter->drawPixmap(0, 0, mPixmap);
    float const max = float(mpOwner->GetMaxValue());
    mMarkerX = float(mWidth) * 0.5f;
    mMarkerY = (max - float(mValue)) * float(mHeight - 1) / max;
    DrawMarker(painter);
}

bool ColorSelectorComponentRing::Contains(int x, int y) const
{
    int const outer = GetOuterRadius();
    int const inner = int(outer * 0.8);
    float const dx = float(x) - float(mWidth) * 0.5f;
    float const dy = float(y) - float(mHeight) * 0.5f;
    float const d2 = dx * dx + dy * dy;
    return float(outer * outer) > d2 && d2 > float(inner * inner);
}

int ColorSelectorComponentRing::ValueAt(float dx, float dy) const
{
    float const angle = std::atan2(dy, dx);
    int const max = mpOwner->GetMaxValue();
    float const t = (angle + kPi) * float(max) * (1.0f / (2.0f * kPi));
    double const shift = max / 12.0;
    double const u = double(t) >= shift ? double(t) - shift : double(t) + max * 11.0 / 12.0;
    return int(std::lround(u));
}

int ColorSelectorComponentRing::GetValueAt(int x, int y) const
{
    return ValueAt(float(x) - float(mWidth) * 0.5f, float(y) - float(mHeight) * 0.5f);
}

void ColorSelectorComponentRing::UpdateImage()
{
    QImage image(mSize, mSize, QImage::Format_ARGB32);
    if (image.isNull())
        return;
    int const outer = GetOuterRadius();
    int const inner = int(outer * 0.8);
    float const outer2 = float(outer * outer);
    float const inner2 = float(inner * inner);
    float const cx = float(image.width()) * 0.5f;
    float const cy = float(image.height()) * 0.5f;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        float const dy = float(y) - cy;
        for (int x = 0; x < image.width(); ++x) {
            float const dx = float(x) - cx;
            float const d2 = dx * dx + dy * dy;
            if (!(outer2 > d2 && d2 > inner2)) {
                line[x] = 0;
                continue;
            }
            // Both edges fade over one pixel.
            int const d = int(std::sqrt(d2) * 256.0f);
            int alpha = 255;
            if (d - 255 <= 256 * inner)
                alpha = d - 256 * inner;
            else if (!(d + 255 < 256 * outer))
                alpha = 256 * outer - d;
            line[x] = with_alpha(mpOwner->GetPureColorForValue(ValueAt(dx, dy)).rgb(), std::clamp(alpha, 0, 255));
        }
    }
    mImage = image;
}

void ColorSelectorComponentRing::Paint(QPainter* painter)
{
    int const side = std::min(mWidth, mHeight);
    if (mDirty || side != mSize) {
        mSize = side;
        UpdateImage();
    }
    painter->drawImage(mWidth / 2 - mImage.width() / 2, mHeight / 2 - mImage.height() / 2, mImage);
    int const outer = GetOuterRadius();
    double const rho = outer < 1 ? 0.0 : (outer + int(outer * 0.8)) * 0.5;
    float const theta = 5.0f * kPi / 6.0f - 2.0f * kPi * float(mValue) / float(mpOwner->GetMaxValue());
    mMarkerX = mWidth * 0.5 + rho * std::cos(theta);
    mMarkerY = mHeight * 0.5 - rho * std::sin(theta);
    DrawMarker(painter);
}

bool ColorSelectorColorViewComponent::MovePointer(int, int, QEvent::Type type)
{
    if (type != QEvent::MouseButtonPress)
        return false;
    QColor const picked = QColorDialog::getColor(mpOwner->GetColor(), nullptr, QString());
    if (!picked.isValid())
        return false;
    mpOwner->SetColor(picked, true);
    return true;
}

void ColorSelectorColorViewComponent::Paint(QPainter* painter)
{
    painter->fillRect(QRect(0, 0, mWidth, mHeight), mpOwner->GetColor());
}

ColorSelectorColorCutComponent::Circle ColorSelectorColorCutComponent::GetCutCircle() const
{
    ColorSelectorValueComponent const* ring = mpOwner->mValueComponent.get();
    if (!ring)
        return {0, 0, 0};
    return {ring->mX + ring->mWidth / 2, ring->mY + ring->mHeight / 2,
            std::min(ring->mWidth, ring->mHeight) / 2 + mpOwner->GetMargin()};
}

bool ColorSelectorColorCutComponent::Contains(int x, int y) const
{
    if (!ColorSelectorComponentInterface::Contains(x, y))
        return false;
    Circle const c = GetCutCircle();
    int const dx = x + mX - c.x;
    int const dy = y + mY - c.y;
    return c.radius * c.radius < dx * dx + dy * dy;
}

void ColorSelectorColorCutComponent::Paint(QPainter* painter)
{
    QImage image(mWidth, mHeight, QImage::Format_ARGB32);
    if (image.isNull())
        return;
    Circle const c = GetCutCircle();
    QRgb const rgb = mpOwner->GetColor().rgb();
    for (int i = 0; i < mHeight; ++i) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(i));
        int const dy = mY + i - c.y;
        for (int j = 0; j < mWidth; ++j) {
            int const dx = mX + j - c.x;
            int const d2 = dx * dx + dy * dy;
            if (d2 <= c.radius * c.radius) {
                line[j] = 0;
                continue;
            }
            int const d = int(std::sqrt(float(d2)) * 256.0f);
            int const alpha = d - 255 > 256 * c.radius ? 255 : d - 256 * c.radius;
            line[j] = with_alpha(rgb, std::clamp(alpha, 0, 255));
        }
    }
    painter->drawImage(0, 0, image);
}
