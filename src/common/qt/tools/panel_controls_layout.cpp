// How the tool options panel arranges its frames in its three orientations.

#include "common/qt/tools/panel_controls.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/tools/ui_panel_controls.h"

namespace {

int scaled(int pixels)
{
    return DpiManager::GetInstance().GetScaledPixels(pixels, 72);
}

bool is_spacer(QLayoutItem const* item)
{
    return item && const_cast<QLayoutItem*>(item)->spacerItem();
}

QLayoutItem* last_item(QLayout* layout)
{
    return layout->count() > 0 ? layout->itemAt(layout->count() - 1) : nullptr;
}

void remove_item(QLayout* layout, int index)
{
    delete layout->takeAt(index);
}

void remove_trailing_spacer(QBoxLayout* layout)
{
    if (is_spacer(last_item(layout)))
        remove_item(layout, layout->count() - 1);
}

void add_trailing_stretch(QBoxLayout* layout)
{
    if (!is_spacer(last_item(layout)))
        layout->addStretch();
}

// Every box layout below the given one, depth first.
void collect_boxes(QLayout* layout, std::vector<QBoxLayout*>& boxes)
{
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* const child = layout->itemAt(i)->layout()) {
            if (auto* const box = qobject_cast<QBoxLayout*>(child))
                boxes.push_back(box);
            collect_boxes(child, boxes);
        }
}

void remove_leading_spacer(QBoxLayout* layout)
{
    if (is_spacer(layout->itemAt(0)))
        remove_item(layout, 0);
}

QBoxLayout* box_named(QWidget* frame, char const* name)
{
    return frame->findChild<QBoxLayout*>(name);
}

// The spacer right after the widget in its row, or null.
QSpacerItem* spacer_after(QBoxLayout* row, QWidget* widget)
{
    int const index = row && widget ? row->indexOf(widget) : -1;
    QLayoutItem* const next = index >= 0 ? row->itemAt(index + 1) : nullptr;
    return next ? next->spacerItem() : nullptr;
}

QSpacerItem* last_spacer(QBoxLayout* row)
{
    QLayoutItem* const last = row ? last_item(row) : nullptr;
    return last ? last->spacerItem() : nullptr;
}

void resize_spacer(QBoxLayout* row, QSpacerItem* spacer, int w, int h, QSizePolicy::Policy horizontal,
                   QSizePolicy::Policy vertical)
{
    if (!spacer)
        return;
    spacer->changeSize(w, h, horizontal, vertical);
    row->invalidate();
}

} // namespace

bool PanelControls::UpdateLayoutOrientation(bool force, ToolId::Enum tool)
{
    int const w = width(), h = height();
    if (w < 1 || h < 1)
        return false;
    LayoutOrientation::Enum const o = scaled(158) > w   ? LayoutOrientation::VERTICAL
                                      : scaled(500) > w ? LayoutOrientation::TWO_ROWS
                                                        : LayoutOrientation::HORIZONTAL;
    if (o == mLayoutOrientation && !force)
        return false;
    mLayoutOrientation = o;
    if (tool == ToolId::NONE)
        tool = mCurrentTool;
    if (tool == ToolId::PICK_COLOR)
        LayoutFramePickColor();
    else if (tool == ToolId::TRANSFORM)
        LayoutFrameTransform();
    else
        LayoutBrushFrame(tool);
    UpdateMinimumSize(IsFloating(), tool);
    return true;
}

void PanelControls::UpdateMinimumSize(bool floating, ToolId::Enum tool)
{
    UpdateMinimumWidth(floating);
    UpdateMinimumHeight(tool);
}

void PanelControls::UpdateMinimumWidth(bool floating)
{
    double const factor = floating || !mDockedTopOrBottom ? 0.9305556 : 6.9444447;
    double const width = std::round(double(DpiManager::GetInstance().GetCurrentDpi()) * factor);
    setMinimumWidth(std::max(1, int(width)));
}

void PanelControls::UpdateMinimumHeight(ToolId::Enum tool)
{
    if (height() == 0)
        return;
    if (tool == ToolId::NONE)
        tool = mCurrentTool;
    int base = 0;
    if (mLayoutOrientation == LayoutOrientation::HORIZONTAL) {
        base = scaled(67);
    } else {
        auto const& table =
            mLayoutOrientation == LayoutOrientation::TWO_ROWS ? mMinimumHeightsTwoRows : mMinimumHeightsVertical;
        auto const found = table.find(tool);
        base = found == table.end() ? 0 : scaled(found->second);
    }
    if (mpUi->labelVersion->isVisible())
        base += scaled(18);
    setMinimumHeight(base);
}

namespace {

// The width a label needs to show its whole text on one line.
int text_width(QLabel const* label)
{
    QMargins const margins = label->contentsMargins();
    QRect const text = label->fontMetrics().boundingRect(QRect(), int(label->alignment()) | Qt::TextSingleLine,
                                                          label->text());
    return text.width() + 2 * label->margin() + margins.left() + margins.right();
}

} // namespace

void PanelControls::SetLabelWidths(QWidget* frame, int n)
{
    for (QLabel* const label : frame->findChildren<QLabel*>()) {
        // Never narrower than the text: a label the width cut off read
        // "Sample Siz" in the default font.
        int const width = std::max(scaled(n), text_width(label));
        label->setMinimumWidth(width);
        label->setMaximumWidth(mLayoutOrientation == LayoutOrientation::VERTICAL ? 16777215 : width);
    }
}

void PanelControls::LayoutBrushFrame(ToolId::Enum tool)
{
    QWidget* const frame = GetFrame(tool);
    auto* const layout = frame ? qobject_cast<QBoxLayout*>(frame->layout()) : nullptr;
    if (!layout)
        return;
    bool const vertical = mLayoutOrientation == LayoutOrientation::VERTICAL;
    bool const horizontal = mLayoutOrientation == LayoutOrientation::HORIZONTAL;
    bool const stacked = !horizontal;
    layout->setDirection(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);

    std::vector<QBoxLayout*> boxes;
    collect_boxes(layout, boxes);
    for (QBoxLayout* const box : boxes) {
        if (!qobject_cast<QHBoxLayout*>(box))
            continue;
        if (box->objectName() == "hlayoutButtons1" || box->objectName() == "hlayoutButtons2") {
            box->setDirection(QBoxLayout::LeftToRight);
            if (vertical)
                add_trailing_stretch(box);
            else
                remove_trailing_spacer(box);
        } else {
            box->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        }
    }

    for (Spinbox* const spinbox : frame->findChildren<Spinbox*>()) {
        if (vertical) {
            spinbox->SetHorizontalPolicyMinimumExpanding();
            spinbox->SetValueBarVisible(true);
        } else {
            spinbox->SetHorizontalPolicyFixed();
            spinbox->SetValueBarVisible(false);
        }
    }
    for (QSlider* const slider : frame->findChildren<QSlider*>("sliderParameter")) {
        slider->setVisible(!vertical);
        slider->setMaximumWidth(horizontal ? scaled(120) : 16777215);
    }

    // The sections: the frame layout's column layouts, the texture list's
    // own left out.
    QListWidget* const list = GetTextureList(tool);
    std::vector<QBoxLayout*> sections;
    for (int i = 0; i < layout->count(); ++i) {
        auto* const box = qobject_cast<QVBoxLayout*>(layout->itemAt(i)->layout());
        if (!box || (list && box->indexOf(list) >= 0))
            continue;
        sections.push_back(box);
    }
    if (!sections.empty()) {
        QBoxLayout* const a = sections[0];
        if (stacked)
            remove_trailing_spacer(a);
        else
            add_trailing_stretch(a);
        if (is_spacer(a->itemAt(0)))
            remove_item(a, 0);
        a->insertSpacing(0, vertical ? 11 : 8);
    }
    if (sections.size() > 1 && sections[1]->objectName() != "vlayoutButtons") {
        QBoxLayout* const b = sections[1];
        if (stacked) {
            if (is_spacer(b->itemAt(0)))
                remove_item(b, 0);
            remove_trailing_spacer(b);
        } else {
            if (!is_spacer(b->itemAt(0)))
                b->insertSpacing(0, 8);
            add_trailing_stretch(b);
        }
    }
    for (QBoxLayout* const section : sections) {
        if (section->objectName() != "vlayoutButtons")
            continue;
        section->setDirection(mLayoutOrientation == LayoutOrientation::TWO_ROWS ? QBoxLayout::LeftToRight
                                                                                : QBoxLayout::TopToBottom);
        if (vertical)
            remove_trailing_spacer(section);
        else
            add_trailing_stretch(section);
    }
    if (sections.size() > 1) {
        if (stacked && is_spacer(layout->itemAt(1)))
            remove_item(layout, 1);
        else if (!stacked && !is_spacer(layout->itemAt(1)))
            layout->insertSpacing(1, 8);
    }
    if (list && is_spacer(last_item(layout)))
        remove_item(layout, layout->count() - 1);
    else if (!list && !is_spacer(last_item(layout)))
        layout->addStretch();

    SetLabelWidths(frame, 60);
    UpdateTextureListWrapping();
}

void PanelControls::LayoutFramePickColor()
{
    QWidget* const frame = mpUi->framePickColor;
    QBoxLayout* const main = box_named(frame, "verticalLayoutMain");
    QBoxLayout* const mix = box_named(frame, "horizontalLayout_0");
    QBoxLayout* const sample = box_named(frame, "horizontalLayout_1");
    QBoxLayout* const size = box_named(frame, "horizontalLayout_2");
    QBoxLayout* const top = box_named(frame, "verticalLayout_0");
    QBoxLayout* const sizeLabel = box_named(frame, "verticalLayoutSampleSize");
    // Not built before the painter is known.
    if (!main || !mix || !sample || !size || !top || !sizeLabel)
        return;
    bool const vertical = mLayoutOrientation == LayoutOrientation::VERTICAL;
    bool const horizontal = mLayoutOrientation == LayoutOrientation::HORIZONTAL;
    QBoxLayout::Direction const rows = vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    main->setDirection(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    mix->setDirection(rows);
    sample->setDirection(rows);
    size->setDirection(rows);

    QSizePolicy::Policy const grow = horizontal ? QSizePolicy::Fixed : QSizePolicy::MinimumExpanding;
    resize_spacer(mix, spacer_after(mix, frame->findChild<QWidget*>("buttonMixColor")), scaled(56), 0, grow,
                  QSizePolicy::Fixed);
    resize_spacer(sample, last_spacer(sample), scaled(6), 0, grow, QSizePolicy::Fixed);

    if (horizontal)
        add_trailing_stretch(top);
    else
        remove_trailing_spacer(top);
    if (vertical) {
        if (!is_spacer(top->itemAt(0)))
            top->insertSpacing(0, scaled(3));
        remove_trailing_spacer(sizeLabel);
    } else {
        remove_leading_spacer(top);
        add_trailing_stretch(sizeLabel);
    }
    SetLabelWidths(frame, 72);
}

void PanelControls::LayoutFrameTransform()
{
    QWidget* const frame = mpUi->frameTransform;
    QBoxLayout* const column = box_named(frame, "verticalLayoutTransform");
    QBoxLayout* const inner = box_named(frame, "verticalLayout_3");
    QBoxLayout* const flips = box_named(frame, "horizLayout_5");
    if (!column || !inner || !flips)
        return;
    bool const vertical = mLayoutOrientation == LayoutOrientation::VERTICAL;
    bool const horizontal = mLayoutOrientation == LayoutOrientation::HORIZONTAL;
    column->setDirection(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);

    for (char const* name : {"vertLayoutTransform_0", "vertLayoutTransform_1", "vertLayoutTransform_2"})
        if (QBoxLayout* const group = box_named(frame, name)) {
            if (horizontal)
                add_trailing_stretch(group);
            else
                remove_trailing_spacer(group);
        }
    flips->setContentsMargins(0, horizontal ? 2 : 6, 0, 0);

    if (QLayoutItem* const first = inner->itemAt(0))
        resize_spacer(inner, first->spacerItem(), 20, vertical ? 9 : 7, QSizePolicy::Fixed, QSizePolicy::Fixed);
    char const* const rows[] = {"horizLayout_0", "horizLayout_1", "horizLayout_2", "horizLayout_3", "horizLayout_4"};
    for (int i = 0; i < 5; ++i) {
        QBoxLayout* const row = box_named(frame, rows[i]);
        if (!row)
            continue;
        row->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        if (vertical)
            resize_spacer(row, last_spacer(row), 0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        else
            resize_spacer(row, last_spacer(row), 20, 20, i == 4 ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                          QSizePolicy::Fixed);
    }
    SetLabelWidths(frame, 50);
}

void PanelControls::UpdateTextureListWrapping()
{
    auto* const list = qobject_cast<ListWidget*>(GetTextureList(mCurrentTool));
    if (!list)
        return;
    bool const wrap = mLayoutOrientation != LayoutOrientation::HORIZONTAL || list->height() - 1 >= scaled(67);
    list->setWrapping(wrap);
    list->SetWrapping(wrap);
}
