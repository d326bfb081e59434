#include "common/qt/toolkit/color_button.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "common/core/color_qt.h"

namespace {

constexpr int kCheckerCell = 6;
QRgb const kCheckerDark = qRgb(102, 102, 102);
QRgb const kCheckerLight = qRgb(153, 153, 153);

} // namespace

ColorButton::ColorButton(QWidget* parent, bool allowTransparency)
    : QPushButton(parent), mAllowTransparent(allowTransparency)
{
    SetColor(QColor(255, 255, 255));
    setAcceptDrops(true);
}

QSize ColorButton::sizeHint() const
{
    return QPushButton::sizeHint();
}

void ColorButton::EmitChanges(QColor const& from, QColor const& to)
{
    if (to.hsvHue() != from.hsvHue())
        emit ColorHueChanged(to.hsvHue());
    if (to.hsvSaturation() != from.hsvSaturation())
        emit ColorSatChanged(to.hsvSaturation());
    if (to.value() != from.value())
        emit ColorValChanged(to.value());
    if (to.red() != from.red())
        emit ColorRedChanged(to.red());
    if (to.green() != from.green())
        emit ColorGreenChanged(to.green());
    if (to.blue() != from.blue())
        emit ColorBlueChanged(to.blue());
    emit ColorChanged(to);
}

void ColorButton::SetColor(QColor const& color)
{
    if (!color.isValid())
        return;
    if (color.alpha() == 0 && mAllowTransparent) {
        SetTransparent();
        return;
    }
    if (colors_match(color, mColor) && !mTransparent) {
        mColor = color;
        UpdateFace();
        return;
    }
    // Leaving the transparent state for the stored colour tells only ColorChanged.
    QColor const old = mColor;
    mTransparent = false;
    mColor = color;
    UpdateFace();
    EmitChanges(old, color);
}

void ColorButton::SetTransparent()
{
    if (mTransparent) {
        UpdateFace();
        return;
    }
    mTransparent = true;
    UpdateFace();
    EmitChanges(mColor, QColor(0, 0, 0, 0));
}

QRect ColorButton::GetContentsRect() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

void ColorButton::UpdateFace()
{
    QRect const contents = GetContentsRect();
    QImage image(contents.size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (image.isNull())
        return;
    int const width = image.width();
    int const height = image.height();
    if (mTransparent) {
        for (int y = 0; y < height; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            int const row = (y + 1) / kCheckerCell;
            for (int x = 0; x < width; ++x)
                line[x] = (((x + 1) / kCheckerCell + row) % 2 == 0) ? kCheckerDark : kCheckerLight;
        }
    } else {
        QRgb fill = qRgb(mColor.red(), mColor.green(), mColor.blue());
        if (!isEnabled()) {
            int const grey = (mColor.red() + mColor.green() + mColor.blue()) / 6;
            fill = qRgb(grey, grey, grey);
        }
        image.fill(fill);
    }
    mPixmap = QPixmap::fromImage(image);
    update();
}

void ColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(GetContentsRect().topLeft(), mPixmap);
}

void ColorButton::resizeEvent(QResizeEvent*)
{
    UpdateFace();
}

void ColorButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateFace();
}

void ColorButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        mDragStartPos = event->pos();
}

void ColorButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // Not passed on: the push button would count it as a second press.
    emit MouseDoubleClicked();
}

void ColorButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - mDragStartPos).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setColorData(mColor);
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap(":/images/drag.png"));
    drag->exec(Qt::CopyAction);
    emit DragStarted();
}

bool ColorButton::CanTakeDrop(QMimeData const* data, QObject const* source) const
{
    return data && data->hasColor() && source != this;
}

void ColorButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (CanTakeDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColorButton::dropEvent(QDropEvent* event)
{
    if (!CanTakeDrop(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    QVariant const data = event->mimeData()->colorData();
    QColor dropped;
    if (data.canConvert<QColor>())
        dropped = data.value<QColor>();
    QColor const old = mColor;
    SetColor(dropped);
    emit ColorDropped(old, dropped, event->source());
    event->acceptProposedAction();
}
