#include "common/qt/toolkit/spinbox.h"

#include "common/qt/toolkit/spin_box_text.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

// Drawn above the text, letting the pointer through to it.
class SpinboxValueBar : public QWidget
{
public:
    explicit SpinboxValueBar(Spinbox* box)
        : QWidget(box)
        , mpBox(box)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor colour = palette().color(QPalette::Highlight);
        colour.setAlpha(90);
        painter.fillRect(QRect(0, 0, mpBox->GetValueBarWidth(), height()), colour);
    }

private:
    Spinbox* mpBox;
};

namespace {

int wrap_into(long long value, int minimum, int maximum)
{
    long long const width = (long long)maximum - minimum;
    if (width <= 0)
        return int(std::min<long long>(std::max<long long>(value, minimum), maximum));
    // Above the range into (minimum, maximum], below it into [minimum, maximum).
    if (value > maximum)
        return int(minimum + (value - minimum - 1) % width + 1);
    if (value < minimum)
        return int(maximum - (maximum - value - 1) % width - 1);
    return int(value);
}

} // namespace

Spinbox::Spinbox(QWidget* parent, int rangeMode)
    : QSpinBox(parent)
    , mRangeMode(rangeMode)
{
    mpLineEdit = new SpinboxLineEdit(this, this);
    setLineEdit(mpLineEdit);
    mpValueBar = new SpinboxValueBar(this);
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), mpValueBar, [this] { mpValueBar->update(); });
}

Spinbox::~Spinbox() = default;

int Spinbox::FitToRange(int value) const
{
    if (mRangeMode == 2)
        return wrap_into(value, minimum(), maximum());
    return std::min(std::max(value, minimum()), maximum());
}

void Spinbox::setValue(int value)
{
    QSpinBox::setValue(value);
    update();
    mpValueBar->update();
}

void Spinbox::stepBy(int steps)
{
    if (mRangeMode != 2) {
        QSpinBox::stepBy(steps);
        return;
    }
    setValue(wrap_into((long long)value() + (long long)steps * singleStep(), minimum(), maximum()));
    selectAll();
}

QAbstractSpinBox::StepEnabled Spinbox::stepEnabled() const
{
    if (mRangeMode == 2 && !isReadOnly() && maximum() > minimum())
        return StepUpEnabled | StepDownEnabled;
    return QSpinBox::stepEnabled();
}

bool Spinbox::ParseNumber(QString const& text, int* value) const
{
    QString const number = spin_box_number_text(text, prefix(), suffix());
    bool ok = false;
    long long const read = number.toLongLong(&ok, displayIntegerBase());
    if (!ok || number.size() > 12)
        return false;
    *value = mRangeMode == 2 ? wrap_into(read, minimum(), maximum())
                             : int(std::min<long long>(std::max<long long>(read, minimum()), maximum()));
    return true;
}

QValidator::State Spinbox::validate(QString& text, int& pos) const
{
    int value = 0;
    if (ParseNumber(text, &value))
        return QValidator::Acceptable;
    return QSpinBox::validate(text, pos);
}

int Spinbox::valueFromText(QString const& text) const
{
    int value = 0;
    if (ParseNumber(text, &value))
        return value;
    return QSpinBox::valueFromText(text);
}

void Spinbox::SetHorizontalPolicyFixed()
{
    setProperty("horizontalPolicy", "fixed");
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
    style()->unpolish(this);
    style()->polish(this);
}

void Spinbox::SetHorizontalPolicyMinimumExpanding()
{
    setProperty("horizontalPolicy", "minimum_expanding");
    setSizePolicy(QSizePolicy::MinimumExpanding, sizePolicy().verticalPolicy());
    style()->unpolish(this);
    style()->polish(this);
}

void Spinbox::SetValueBarVisible(bool visible)
{
    mpValueBar->setGeometry(rect());
    mpValueBar->setVisible(visible);
    if (visible)
        mpValueBar->raise();
}

bool Spinbox::IsValueBarVisible() const
{
    return !mpValueBar->isHidden();
}

int Spinbox::GetValueBarWidth() const
{
    long long const span = (long long)maximum() - minimum();
    if (span <= 0)
        return width();
    return int(((long long)value() - minimum()) * width() / span);
}

void Spinbox::SetAlwaysEditable(bool editable)
{
    mAlwaysEditable = editable;
}

void Spinbox::resizeEvent(QResizeEvent* event)
{
    QSpinBox::resizeEvent(event);
    mpValueBar->setGeometry(rect());
}

void Spinbox::focusOutEvent(QFocusEvent* event)
{
    mEditing = false;
    QSpinBox::focusOutEvent(event);
}

void Spinbox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit MousePressed();
    QSpinBox::mousePressEvent(event);
}

bool Spinbox::TakesDrags() const
{
    return !mAlwaysEditable && !mEditing && !isReadOnly();
}

void Spinbox::DragSteps(int steps)
{
    stepBy(steps);
}

void Spinbox::BeginEditing()
{
    mEditing = true;
    setFocus(Qt::MouseFocusReason);
    // After the focus events and the rest of the click, which move the cursor.
    QMetaObject::invokeMethod(this, &QAbstractSpinBox::selectAll, Qt::QueuedConnection);
}

void Spinbox::NoteMousePressed()
{
    emit MousePressed();
}
