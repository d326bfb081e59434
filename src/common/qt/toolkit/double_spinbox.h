#pragma once

#include <QDoubleSpinBox>

#include "common/qt/toolkit/spinbox_line_edit.h"

// The program's decimal spin box, the twin of Spinbox: typed numbers outside
// the range are taken, clamped or, in range mode 2, wrapped around the range
// (190 in -180..180 becomes -170, -190 becomes 170), as are steps.
//
// While not always editable, a press and drag on the number changes the value
// by steps (SpinboxLineEdit), as in Spinbox; a click gives the text the focus
// and selects it, as a first step of editing.
class DoubleSpinbox : public QDoubleSpinBox, public SpinboxDragTarget
{
    Q_OBJECT
public:
    explicit DoubleSpinbox(QWidget* parent = nullptr, int rangeMode = 0);

    int mRangeMode;

    double FitToRange(double value) const;

    // On: the text takes presses as any line edit does.
    void SetAlwaysEditable(bool editable);
    bool IsAlwaysEditable() const { return mAlwaysEditable; }

    void stepBy(int steps) override;

    SpinboxLineEdit* GetLineEdit() const { return mpLineEdit; }
    bool TakesDrags() const override;
    void DragSteps(int steps) override;
    void BeginEditing() override;
    void NoteMousePressed() override;

signals:
    void MousePressed();

public slots:
    void setValue(double value);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(QString const& text) const override;
    StepEnabled stepEnabled() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool ParseNumber(QString const& text, double* value) const;

    SpinboxLineEdit* mpLineEdit = nullptr;
    bool mAlwaysEditable = false;
    // A click gave the text to the user; until the focus leaves.
    bool mEditing = false;
};
