#include "common/qt/colors/color_selector_interface.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "common/core/color_qt.h"
#include "common/core/dpi_manager.h"

int scaled_pixels(int pixels)
{
    return std::max(1, DpiManager::GetInstance().GetScaledPixels(pixels, 72));
}

ColorSelectorInterface::ColorSelectorInterface(QWidget* parent) : QFrame(parent)
{
    if (minimumWidth() == 0)
        setMinimumWidth(1);
    if (minimumHeight() == 0)
        setMinimumHeight(1);
}

ColorSelectorInterface::~ColorSelectorInterface() = default;

void ColorSelectorInterface::Initialize(QColor const& color, int dpi, bool withColorView)
{
    mPointComponent = CreatePointComponent();
    mValueComponent = CreateValueComponent();
    if (withColorView)
        mColorViewComponent = CreateColorViewComponent();
    mColor = ToColorModel(color);
    mDpi = dpi;
}

void ColorSelectorInterface::SetDpi(int dpi)
{
    mDpi = dpi;
    UpdateComponentsGeometry();
}

int ColorSelectorInterface::GetMargin() const
{
    QMargins const margins = contentsMargins();
    return std::max(margins.left(), margins.top());
}

QColor ColorSelectorInterface::ToColorModel(QColor const& color) const
{
    int a = 0, b = 0, c = 0;
    if (IsRgbColorModel()) {
        color.getRgb(&a, &b, &c);
        return QColor::fromRgb(std::clamp(a, 0, 255), std::clamp(b, 0, 255), std::clamp(c, 0, 255), 255);
    }
    // Held in HSV, a colour keeps its hue and saturation through black and grey.
    color.getHsv(&a, &b, &c);
    return QColor::fromHsv(std::clamp(a, 0, 359), std::clamp(b, 0, 255), std::clamp(c, 0, 255), 255);
}

void ColorSelectorInterface::SetColor(QColor const& color, bool updateComponents)
{
    if (!color.isValid())
        return;
    QColor const previous = mColor;
    mColor = ToColorModel(color);
    if (!updateComponents || colors_match(previous, mColor))
        return;
    ++mUpdating;
    if (mPointComponent)
        mPointComponent->SetColor(mColor);
    if (mValueComponent)
        mValueComponent->SetColor(mColor);
    --mUpdating;
    update();
}

void ColorSelectorInterface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height()), QColor(0, 0, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The area lies on top.
    for (ColorSelectorComponentInterface* component :
         {static_cast<ColorSelectorComponentInterface*>(mColorViewComponent.get()),
          static_cast<ColorSelectorComponentInterface*>(mValueComponent.get()),
          static_cast<ColorSelectorComponentInterface*>(mPointComponent.get())}) {
        if (component)
            component->Render(&painter);
    }
}

void ColorSelectorInterface::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    UpdateComponentsGeometry();
}

void ColorSelectorInterface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    int const x = qRound(event->localPos().x());
    int const y = qRound(event->localPos().y());
    for (ColorSelectorComponentInterface* component :
         {static_cast<ColorSelectorComponentInterface*>(mPointComponent.get()),
          static_cast<ColorSelectorComponentInterface*>(mValueComponent.get()),
          static_cast<ColorSelectorComponentInterface*>(mColorViewComponent.get())}) {
        if (component && component->HitTest(x, y)) {
            mpActiveComponent = component;
            break;
        }
    }
    if (mMixMode) {
        mPressPosX = x;
        mPressPosY = y;
    }
    if (mpActiveComponent) {
        emit MovingStarted();
        emit MousePressed();
    }
    ProcessMouseEvent(x, y, event->type());
    event->accept();
}

void ColorSelectorInterface::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    int const x = qRound(event->localPos().x());
    int const y = qRound(event->localPos().y());
    if (mMixMode) {
        float const dx = float(x - mPressPosX);
        float const dy = float(y - mPressPosY);
        if (std::sqrt(dx * dx + dy * dy) > float(scaled_pixels(3))) {
            ProcessMouseEvent(x, y, event->type());
            mPressPosX = x;
            mPressPosY = y;
        }
    } else {
        ProcessMouseEvent(x, y, event->type());
    }
    event->accept();
}

void ColorSelectorInterface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && mpActiveComponent) {
        emit MouseReleased();
        emit MovingFinished();
    }
    mpActiveComponent = nullptr;
    QFrame::mouseReleaseEvent(event);
}

void ColorSelectorInterface::ProcessMouseEvent(int x, int y, QEvent::Type type)
{
    if (!mpActiveComponent)
        return;
    mLastColor = mColor;
    if (mpActiveComponent->ProcessPointer(x, y, type)) {
        if (mMixMode)
            emit ColorClicked(mColor);
        else if (mUpdating == 0)
            EmitColorChanged();
    }
    if (mPointComponent)
        mPointComponent->mDirty = true;
    if (mValueComponent && !mValueComponent->mStaticImage)
        mValueComponent->mDirty = true;
    if (mColorViewComponent)
        mColorViewComponent->mDirty = true;
    update();
}

void ColorSelectorInterface::EmitColorChanged()
{
    if (mColor.hsvHue() != mLastColor.hsvHue())
        emit ColorHueChanged(mColor.hsvHue());
    if (mColor.hsvSaturation() != mLastColor.hsvSaturation())
        emit ColorSatChanged(mColor.hsvSaturation());
    if (mColor.value() != mLastColor.value())
        emit ColorValChanged(mColor.value());
    if (mColor.red() != mLastColor.red())
        emit ColorRedChanged(mColor.red());
    if (mColor.green() != mLastColor.green())
        emit ColorGreenChanged(mColor.green());
    if (mColor.blue() != mLastColor.blue())
        emit ColorBlueChanged(mColor.blue());
    emit ColorChanged(mColor);
}
