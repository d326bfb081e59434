#pragma once

#include <QDoubleSpinBox>

// The program's decimal spin box, the twin of Spinbox: typed numbers outside
// the range are taken, clamped or, in range mode 2, wrapped around the range
// (190 in -180..180 becomes -170, -190 becomes 170), as are steps.
class DoubleSpinbox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DoubleSpinbox(QWidget* parent = nullptr, int rangeMode = 0);

    int mRangeMode;

    double FitToRange(double value) const;

    // Off: a click gives the text the focus and selects it, as a first step
    // of editing; on: the text takes presses as any line edit does.
    void SetAlwaysEditable(bool editable);
    bool IsAlwaysEditable() const { return mAlwaysEditable; }

    void stepBy(int steps) override;

signals:
    void MousePressed();

public slots:
    void setValue(double value);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(QString const& text) const override;
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool ParseNumber(QString const& text, double* value) const;

    bool mAlwaysEditable = false;
    // A click gave the text to the user; until the focus leaves.
    bool mEditing = false;
};
