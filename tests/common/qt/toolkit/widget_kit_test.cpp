#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QImage>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <stdexcept>

#include "common/qt/toolkit/combo_box_base.h"
#include "common/qt/toolkit/double_spinbox.h"
#include "common/qt/toolkit/label_dial.h"
#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/parameters_ptr_map.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/widget_setup.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_number.h"
#include "scoped_dpi.h"
#include "test_support.h"

namespace {

// Types the text into the box as a user does and presses Return.
template <class Box>
void type_into(Box& box, QString const& text)
{
    QLineEdit* const edit = box.template findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(Spinbox, TypedValuesAreClampedOrWrappedByTheRangeMode)
{
    struct Row
    {
        int mode;
        int minimum, maximum;
        QString suffix;
        QString typed;
        int expected;
    };
    Row const rows[] = {
        {1, 1, 2000, "%", "2500", 2000},
        {1, 1, 2000, "%", "0", 1},
        {1, 1, 2000, "%", "315", 315},
        {2, -180, 180, "\u00b0", "190", -170},
        {2, -180, 180, "\u00b0", "-190", 170},
        {2, -180, 180, "\u00b0", "180", 180},
        {2, -180, 180, "\u00b0", "900", 180},
        {2, -180, 180, "\u00b0", "-540", -180},
        {2, -180, 180, "\u00b0", "181", -179},
        {0, 0, 100, "", "250", 100},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " typed " << row.typed.toStdString());
        Spinbox box(nullptr, row.mode);
        box.setRange(row.minimum, row.maximum);
        box.setSuffix(row.suffix);
        box.setKeyboardTracking(false);
        box.show();
        QSignalSpy changed(&box, QOverload<int>::of(&QSpinBox::valueChanged));
        type_into(box, row.typed);
        EXPECT_EQ(box.value(), row.expected);
        EXPECT_EQ(box.text(), QString::number(row.expected) + row.suffix);
    }
}

TEST(Spinbox, StepsAndPageKeysWrapInRangeModeTwoAndClampOtherwise)
{
    struct Row
    {
        int mode;
        int start;
        int steps;
        int expected;
    };
    // Range -180..180, single step 3.
    Row const rows[] = {
        {2, 180, 1, -177}, {2, -180, -1, 177}, {2, 0, 10, 30}, {2, 170, 10, -160},
        {0, 180, 1, 180},  {1, -179, -1, -180},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " from " << row.start << " by " << row.steps);
        Spinbox box(nullptr, row.mode);
        box.setRange(-180, 180);
        box.setSingleStep(3);
        box.setValue(row.start);
        box.stepBy(row.steps);
        EXPECT_EQ(box.value(), row.expected);
    }
    Spinbox box(nullptr, 2);
    box.setRange(-180, 180);
    box.setSingleStep(3);
    box.setValue(180);
    box.show();
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), -177);
    box.setValue(-170);
    QTest::keyClick(&box, Qt::Key_PageDown);
    EXPECT_EQ(box.value(), 160);
}

TEST(Spinbox, SetValueTellsOnlyRealChangesAndShowsTheValue)
{
    Spinbox box;
    box.setRange(0, 100);
    QSignalSpy changed(&box, QOverload<int>::of(&QSpinBox::valueChanged));
    box.setValue(40);
    box.setValue(40);
    box.setValue(400);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 100);
    EXPECT_EQ(box.text(), "100");
}

TEST(Spinbox, PoliciesValueBarAndDragSteps)
{
    Spinbox box;
    box.setRange(0, 200);
    box.resize(100, 24);
    box.show();
    box.SetHorizontalPolicyMinimumExpanding();
    EXPECT_EQ(box.property("horizontalPolicy").toString(), "minimum_expanding");
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    box.SetHorizontalPolicyFixed();
    EXPECT_EQ(box.property("horizontalPolicy").toString(), "fixed");
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    EXPECT_FALSE(box.IsValueBarVisible());
    box.setValue(50);
    QImage const plain = box.grab().toImage();
    box.SetValueBarVisible(true);
    EXPECT_TRUE(box.IsValueBarVisible());
    EXPECT_EQ(box.GetValueBarWidth(), 25);
    QImage const barred = box.grab().toImage();
    // The bar tints the left quarter only.
    EXPECT_NE(plain.pixel(5, 12), barred.pixel(5, 12));
    EXPECT_EQ(plain.pixel(80, 2), barred.pixel(80, 2));

    // Not always editable: a drag across the text steps the value, nine
    // pixels a step for the mouse at 72 DPI, wherever the value bar stands.
    ScopedDpi const dpi(ScopedDpi::Base);
    QSignalSpy pressed(&box, &Spinbox::MousePressed);
    QWidget* const text = box.findChild<QLineEdit*>();
    QPoint const start = text->mapFrom(&box, QPoint(10, 12));
    auto drag = [&](int dx) {
        QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, start);
        for (QPoint const to : {start + QPoint(4, 0), start + QPoint(4 + dx, 0)}) {
            QMouseEvent move(QEvent::MouseMove, to, text->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(text, &move);
        }
        QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, start + QPoint(4 + dx, 0));
    };
    drag(65);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(box.value(), 57);
    EXPECT_EQ(box.GetValueBarWidth(), 28);

    // Always editable: the same drag leaves the value alone.
    box.clearFocus();
    box.SetAlwaysEditable(true);
    drag(-65);
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(box.value(), 57);
}

TEST(DoubleSpinbox, TypedValuesWrapInRangeModeTwo)
{
    struct Row
    {
        int mode;
        QString typed;
        double expected;
    };
    Row const rows[] = {
        {2, "190", -170.0}, {2, "-190", 170.0}, {2, "45.5", 45.5}, {2, "360.5", 0.5}, {0, "190", 180.0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        DoubleSpinbox box(nullptr, row.mode);
        box.setDecimals(1);
        box.setRange(-180.0, 180.0);
        box.show();
        type_into(box, row.typed);
        EXPECT_DOUBLE_EQ(box.value(), row.expected);
    }
    DoubleSpinbox box(nullptr, 2);
    box.setRange(-180.0, 180.0);
    box.setSingleStep(0.5);
    box.setValue(179.5);
    box.stepBy(2);
    EXPECT_DOUBLE_EQ(box.value(), -179.5);
}

TEST(DoubleSpinbox, AClickWhenNotAlwaysEditableFocusesAndSelectsTheText)
{
    QWidget window;
    auto* const box = new DoubleSpinbox(&window);
    box->setRange(0, 10);
    box->setValue(2.5);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy pressed(box, &DoubleSpinbox::MousePressed);
    QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(process_events_until([&] { return box->findChild<QLineEdit*>()->hasSelectedText(); }));
}

TEST(QSliderClickNGo, AClickMovesTheHandleThereAndTellsThePress)
{
    QSliderClickNGo slider(Qt::Horizontal);
    slider.setRange(0, 400);
    slider.resize(220, 20);
    slider.show();
    QSignalSpy pressed(&slider, &QSliderClickNGo::MousePressed);
    struct Row
    {
        int x;
        int low, high;
    };
    Row const rows[] = {{2, 0, 10}, {110, 180, 220}, {218, 390, 400}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.x);
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(row.x, 10));
        EXPECT_GE(slider.value(), row.low);
        EXPECT_LE(slider.value(), row.high);
        EXPECT_EQ(slider.value(), slider.ValueAt(QPoint(row.x, 10)));
    }
    EXPECT_EQ(pressed.count(), 3);
}

TEST(ComboBoxBase, SeparatorRowsAreThinAndNotChosen)
{
    ComboBoxBase combo;
    combo.addItem("Normal");
    combo.AddSeparator();
    combo.addItem("Multiply");
    ASSERT_EQ(combo.count(), 3);
    QModelIndex const separator = combo.model()->index(1, 0);
    QModelIndex const item = combo.model()->index(2, 0);
    EXPECT_TRUE(ComboBoxSeparatorDelegate::IsSeparator(separator));
    EXPECT_FALSE(ComboBoxSeparatorDelegate::IsSeparator(item));
    QStyleOptionViewItem option;
    option.font = combo.font();
    QAbstractItemDelegate* const delegate = combo.itemDelegate();
    EXPECT_LT(delegate->sizeHint(option, separator).height(), delegate->sizeHint(option, item).height());
    EXPECT_FALSE(combo.model()->flags(separator) & Qt::ItemIsSelectable);
}

TEST(LabelDial, DrawsItsLabelAndTellsPresses)
{
    LabelDial dial;
    dial.resize(40, 40);
    dial.show();
    QImage const bare = dial.grab().toImage();
    dial.label = "H";
    QImage const labelled = dial.grab().toImage();
    EXPECT_NE(bare, labelled);
    QSignalSpy pressed(&dial, &LabelDial::MousePressed);
    QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(pressed.count(), 1);
}

TEST(ListWidget, TheWrappingFlagChoosesTheScrollDirection)
{
    ListWidget wrapping(nullptr, true);
    EXPECT_TRUE(wrapping.isWrapping());
    EXPECT_EQ(wrapping.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(wrapping.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ListWidget row;
    EXPECT_FALSE(row.isWrapping());
    EXPECT_EQ(row.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(row.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    row.SetWrapping(true);
    EXPECT_TRUE(row.isWrapping());
    EXPECT_EQ(row.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(SetupSliderSpinbox, BindsBothWaysWithoutEmittingOnSetUp)
{
    QSlider slider(Qt::Horizontal);
    Spinbox box;
    QSignalSpy boxChanged(&box, QOverload<int>::of(&QSpinBox::valueChanged));
    setup_slider_spinbox(&slider, &box, 0, 100, 100, 1);
    EXPECT_EQ(boxChanged.count(), 0);
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 100);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(box.value(), 100);
    slider.setValue(35);
    EXPECT_EQ(box.value(), 35);
    EXPECT_EQ(boxChanged.count(), 1);
    box.setValue(70);
    EXPECT_EQ(slider.value(), 70);
    EXPECT_EQ(boxChanged.count(), 2);

    QSlider decimalSlider(Qt::Horizontal);
    DoubleSpinbox decimal;
    setup_slider_spinbox(&decimalSlider, &decimal, 1, 10, 2.5f, 0.5f);
    EXPECT_EQ(decimalSlider.maximum(), 18);
    EXPECT_EQ(decimalSlider.value(), 3);
    decimalSlider.setValue(8);
    EXPECT_DOUBLE_EQ(decimal.value(), 5.0);
    decimal.setValue(9.5);
    EXPECT_EQ(decimalSlider.value(), 17);
}

TEST(SetupSliderSpinboxParam, BindsTheParameterBothWaysUntilTheMapIsCleared)
{
    float target = 0.5f;
    ParameterFloat parameter(&target, 1, "opacity", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f);
    int told = 0;
    parameter.mOnChangeCallbacks.Add(QThread::currentThread(), [&](Parameter*) { ++told; });
    QSlider slider(Qt::Horizontal);
    Spinbox box;
    ParametersPtrMap map;
    setup_slider_spinbox_param(&slider, &box, &parameter, &map, 0.0f, 100.0f);
    EXPECT_EQ(told, 1) << "the new input range is told";
    EXPECT_EQ(map.Size(), 1u);
    EXPECT_EQ(box.value(), 50);
    EXPECT_EQ(slider.maximum(), 100);

    box.setValue(20);
    EXPECT_FLOAT_EQ(parameter.mValue, 0.2f);
    slider.setValue(80);
    EXPECT_FLOAT_EQ(parameter.mValue, 0.8f);

    parameter.SetOutputValue(0.3f);
    parameter.OnChange();
    EXPECT_TRUE(process_events_until([&] { return box.value() == 30 && slider.value() == 30; }));

    map.Clear();
    box.setValue(90);
    EXPECT_FLOAT_EQ(parameter.mValue, 0.3f);
    parameter.SetOutputValue(0.6f);
    parameter.OnChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.value(), 90);

    bool flag = false;
    ParameterBool notNumeric(&flag, 2, "flag", false);
    try {
        setup_slider_spinbox_param(&slider, &box, &notNumeric, &map, 0, 1);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "setup_slider_spinbox_param(): Invalid parameter type! Numeric type expected!");
    }
}

TEST(SetupSpinbox, SetsRangeAndValueSilently)
{
    Spinbox box;
    box.setRange(5, 100);
    box.setValue(100);
    QSignalSpy changed(&box, QOverload<int>::of(&QSpinBox::valueChanged));
    setup_spinbox(&box, 1.9f, 2000.7f, 100.0f, 1.0f);
    EXPECT_EQ(box.minimum(), 1);
    EXPECT_EQ(box.maximum(), 2000);
    EXPECT_EQ(box.value(), 100);
    setup_spinbox(&box, 1, 2000, 315, 1);
    EXPECT_EQ(box.value(), 315);
    EXPECT_EQ(changed.count(), 0);
    QObject other;
    setup_spinbox(&other, 0, 1, 1, 1);
}

TEST(StretchTableColumn, TheColumnFillsWhatTheOthersLeave)
{
    QStandardItemModel model(3, 3);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.resize(300, 200);
    view.show();
    view.setColumnWidth(0, 40);
    view.setColumnWidth(2, 30);
    auto total = [&] { return view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2); };
    int const inner = 300 - 2 * view.frameWidth();
    int const others = view.columnWidth(0) + view.columnWidth(2);
    stretch_table_column(&view, 1);
    EXPECT_EQ(total(), inner);
    EXPECT_EQ(view.columnWidth(0) + view.columnWidth(2), others);
    model.setRowCount(200);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.verticalScrollBar()->isVisible());
    stretch_table_column(&view, 1);
    EXPECT_EQ(total(), inner - view.verticalScrollBar()->width());
}

} // namespace
