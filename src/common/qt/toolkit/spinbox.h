#pragma once

#include <QSpinBox>

#include "common/qt/toolkit/spinbox_line_edit.h"

class SpinboxValueBar;

// The program's integer spin box. setValue limits the value to the range,
// tells valueChanged only on a real change and redraws the box. Numbers typed
// outside the range are taken (clamped, or wrapped in range mode 2) rather
// than refused keystroke by keystroke.
//
// While the box is not always editable, a press and drag on the number
// changes the value by steps (SpinboxLineEdit); a click without a drag edits
// the text.
class Spinbox : public QSpinBox, public SpinboxDragTarget
{
    Q_OBJECT
public:
    explicit Spinbox(QWidget* parent = nullptr, int rangeMode = 0);
    ~Spinbox() override;

    // 2 wraps stepping, the arrow and page keys and typed values around the
    // range (190 in -180..180 becomes -170); anything else clamps.
    int mRangeMode;

    // value brought into the range the way this box does it.
    int FitToRange(int value) const;

    // The "horizontalPolicy" style property and the matching size policy.
    void SetHorizontalPolicyFixed();
    void SetHorizontalPolicyMinimumExpanding();

    // The bar drawn over the box that shows where the value lies in the range.
    void SetValueBarVisible(bool visible);
    bool IsValueBarVisible() const;
    // The value bar's filled width at the box's current width.
    int GetValueBarWidth() const;

    void SetAlwaysEditable(bool editable);
    bool IsAlwaysEditable() const { return mAlwaysEditable; }

    void stepBy(int steps) override;

    SpinboxLineEdit* GetLineEdit() const { return mpLineEdit; }
    bool TakesDrags() const override;
    void DragSteps(int steps) override;
    void BeginEditing() override;
    void NoteMousePressed() override;

signals:
    // Any left press on the box, its text or its buttons.
    void MousePressed();

public slots:
    void setValue(int value);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(QString const& text) const override;
    StepEnabled stepEnabled() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The typed number without prefix and suffix; false when there is none.
    bool ParseNumber(QString const& text, int* value) const;

    SpinboxValueBar* mpValueBar = nullptr;
    SpinboxLineEdit* mpLineEdit = nullptr;
    bool mAlwaysEditable = false;
    // A click gave the text to the user; until the focus leaves.
    bool mEditing = false;
};
