#include "common/qt/colors/color_selector.h"

#include <QAbstractSlider>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

#include "common/core/color_qt.h"
#include "common/qt/colors/color_channel_layout.h"

namespace L = ColorChannelLayout;

ColorSelector::ColorSelector(QWidget* parent, int type) : QFrame(parent), mValue(L::GetValueMax(type)), mType(type)
{
    if (minimumWidth() == 0)
        setMinimumWidth(1);
    if (minimumHeight() == 0)
        setMinimumHeight(1);
    UpdatePicture();
}

int ColorSelector::GetMaxValue() const
{
    return L::GetValueMax(mType);
}

QColor ColorSelector::GetColorAt(float x, float y) const
{
    QRect const contents = contentsRect();
    return L::MakeColor(mType, mValue, L::ChannelFromX(x, L::GetXMax(mType), contents.width() - 1),
                        L::ChannelFromY(y, contents.height() - 1));
}

QColor ColorSelector::GetColor() const
{
    return GetColorAt(float(mMarkerX), float(mMarkerY));
}

void ColorSelector::SetValueSlider(QAbstractSlider* slider)
{
    mpValueSlider = slider;
    slider->setMinimum(0);
    slider->setMaximum(GetMaxValue());
    connect(slider, SIGNAL(valueChanged(int)), this, SLOT(SetValue(int)));
    slider->setValue(mValue);
    UpdateValueSliderStyle();
}

void ColorSelector::UpdatePicture()
{
    QRect const contents = contentsRect();
    QImage image(contents.size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (image.isNull())
        return;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = GetColorAt(float(x), float(y)).rgb();
    }
    mPicture = QPixmap::fromImage(image);
    update();
}

void ColorSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOptionFrame option;
    option.initFrom(this);
    QRect const contents = contentsRect();
    if (option.state & QStyle::State_Enabled) {
        painter.drawPixmap(contents.topLeft(), mPicture);
        DrawMarker(&painter, contents.left() + mMarkerX, contents.top() + mMarkerY);
    } else {
        QIcon(mPicture).paint(&painter, contents, Qt::Alignment(), QIcon::Disabled, QIcon::Off);
    }
}

void ColorSelector::DrawMarker(QPainter* painter, double x, double y) const
{
    int const cx = qRound(x);
    int const cy = qRound(y);
    // Four arms that stop one pixel short of the point.
    QPainterPath path;
    path.moveTo(cx, cy + 3);
    path.lineTo(cx, cy + 1);
    path.moveTo(cx, cy - 1);
    path.lineTo(cx, cy - 3);
    path.moveTo(cx + 3, cy);
    path.lineTo(cx + 1, cy);
    path.moveTo(cx - 1, cy);
    path.lineTo(cx - 3, cy);
    QColor const color = GetColor();
    painter->save();
    painter->setPen(color.red() + color.green() + color.blue() < 384 ? Qt::white : Qt::black);
    painter->drawPath(path);
    painter->restore();
}

bool ColorSelector::SetMarkerPosition(double x, double y)
{
    QRect const contents = contentsRect();
    x = std::clamp(x, 0.0, double(std::max(contents.width() - 1, 0)));
    y = std::clamp(y, 0.0, double(std::max(contents.height() - 1, 0)));
    if (std::abs(x - mMarkerX) <= 1e-12 && std::abs(y - mMarkerY) <= 1e-12)
        return false;
    if (mLastWidth <= 0 || mLastHeight <= 0) {
        mLastWidth = contents.width();
        mLastHeight = contents.height();
    }
    mMarkerX = x;
    mMarkerY = y;
    return true;
}

bool ColorSelector::MoveMarkerTo(QMouseEvent const* event)
{
    QRect const contents = contentsRect();
    return SetMarkerPosition(qRound(event->localPos().x()) - contents.left(),
                             qRound(event->localPos().y()) - contents.top());
}

void ColorSelector::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    mLastColor = GetColor();
    if (MoveMarkerTo(event)) {
        emit MovingStarted();
        if (mMixMode)
            emit ColorClicked(GetColor());
        else
            UpdateColor();
    }
    update();
    emit MousePressed();
}

void ColorSelector::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    mLastColor = GetColor();
    if (MoveMarkerTo(event)) {
        if (mMixMode)
            emit ColorClicked(GetColor());
        else
            UpdateColor();
    }
    update();
}

void ColorSelector::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    emit MouseReleased();
    emit MovingFinished();
}

void ColorSelector::UpdateColor()
{
    if (mUpdating > 0)
        return;
    QRect const contents = contentsRect();
    int const x = L::ChannelFromX(float(mMarkerX), L::GetXMax(mType), contents.width() - 1);
    int const y = L::ChannelFromY(float(mMarkerY), contents.height() - 1);
    if (x < 0 || x > L::GetXMax(mType) || y < 0 || y > L::kYMax)
        return;
    QColor const color = L::MakeColor(mType, mValue, x, y);
    if (color.hsvHue() != mLastColor.hsvHue())
        emit ColorHueChanged(color.hsvHue());
    if (color.hsvSaturation() != mLastColor.hsvSaturation())
        emit ColorSatChanged(color.hsvSaturation());
    if (color.value() != mLastColor.value())
        emit ColorValChanged(color.value());
    if (color.red() != mLastColor.red())
        emit ColorRedChanged(color.red());
    if (color.green() != mLastColor.green())
        emit ColorGreenChanged(color.green());
    if (color.blue() != mLastColor.blue())
        emit ColorBlueChanged(color.blue());
    emit ColorChanged(color);
    UpdateValueSliderStyle();
}

void ColorSelector::SetValue(int value)
{
    value = std::clamp(value, 0, GetMaxValue());
    if (value == mValue)
        return;
    mValue = value;
    UpdatePicture();
    // Already at the new value: no channel signal, only ColorChanged.
    mLastColor = GetColor();
    UpdateColor();
    if (mpValueSlider)
        mpValueSlider->setValue(value);
}

void ColorSelector::SetColor(QColor color)
{
    if (!color.isValid() || colors_match(color, GetColor()))
        return;
    L::Channels const channels = L::GetChannels(mType, color);
    ++mUpdating;
    SetValue(channels.value);
    --mUpdating;
    QRect const contents = contentsRect();
    SetMarkerPosition(L::XOfChannel(channels.x, L::GetXMax(mType), contents.width() - 1),
                      L::YOfChannel(channels.y, contents.height() - 1));
    UpdateValueSliderStyle();
    update();
}

void ColorSelector::UpdateValueSliderStyle()
{
    if (!mpValueSlider)
        return;
    QString style = QStringLiteral(
        "#sliderColorValueC::groove:vertical{ background: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, "
        "stop: 0.0 %1, stop: 0.1 %2, stop: 0.2 %3, stop: 0.3 %4, stop: 0.4 %5, stop: 0.5 %6, stop: 0.6 %7, "
        "stop: 0.7 %8, stop: 0.8 %9, stop: 0.9 %10, stop: 1.0 %11); }");
    QRect const contents = contentsRect();
    int const x = L::ChannelFromX(float(mMarkerX), L::GetXMax(mType), contents.width() - 1);
    int const y = L::ChannelFromY(float(mMarkerY), contents.height() - 1);
    for (int percent = 100; percent >= 0; percent -= 10)
        style = style.arg(L::MakeColor(mType, percent * GetMaxValue() / 100, x, y).name());
    mpValueSlider->setStyleSheet(style);
}

void ColorSelector::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    QRect const contents = contentsRect();
    float const fx = mLastWidth > 0 ? float(contents.width()) / float(mLastWidth) : 1.0f;
    float const fy = mLastHeight > 0 ? float(contents.height()) / float(mLastHeight) : 1.0f;
    mMarkerX *= fx;
    mMarkerY *= fy;
    mLastWidth = contents.width();
    mLastHeight = contents.height();
    UpdatePicture();
}
