#pragma once

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include "common/qt/toolkit/span_slider.h"
#include "common/qt/toolkit/spinbox.h"

// The timeline's form: the ruler between the playback range's spin boxes,
// the current frame above the range end; below, the span slider between the
// animation range's spin boxes.
class Ui_TimelineWidget
{
public:
    QGridLayout* gridLayout;
    QVBoxLayout* layoutMin;
    Spinbox* spinboxMinFrames;
    QVBoxLayout* layoutTimeline;
    QWidget* curveWidget;
    QWidget* timeline;
    QVBoxLayout* layoutMax;
    Spinbox* spinboxCurrentFrame;
    Spinbox* spinboxMaxFrames;
    Spinbox* spinboxMinTotal;
    SpanSlider* slider;
    Spinbox* spinboxMaxTotal;

    void setupUi(QWidget* widget)
    {
        if (widget->objectName().isEmpty())
            widget->setObjectName(QString::fromUtf8("TimelineWidget"));
        widget->resize(505, 103);

        gridLayout = new QGridLayout(widget);
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        layoutMin = new QVBoxLayout();
        layoutMin->setSpacing(0);
        layoutMin->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        spinboxMinFrames = MakeSpinbox(widget, "spinboxMinFrames", 1, 250);
        layoutMin->addWidget(spinboxMinFrames);
        gridLayout->addLayout(layoutMin, 0, 0);

        layoutTimeline = new QVBoxLayout();
        layoutTimeline->setSpacing(0);
        curveWidget = new QWidget(widget);
        curveWidget->setObjectName(QString::fromUtf8("curveWidget"));
        layoutTimeline->addWidget(curveWidget);
        timeline = new QWidget(widget);
        timeline->setObjectName(QString::fromUtf8("timeline"));
        timeline->setFocusPolicy(Qt::ClickFocus);
        timeline->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layoutTimeline->addWidget(timeline);
        gridLayout->addLayout(layoutTimeline, 0, 1);

        layoutMax = new QVBoxLayout();
        layoutMax->setSpacing(0);
        layoutMax->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        spinboxCurrentFrame = MakeSpinbox(widget, "spinboxCurrentFrame", 1, 250);
        layoutMax->addWidget(spinboxCurrentFrame);
        layoutMax->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Fixed));
        spinboxMaxFrames = MakeSpinbox(widget, "spinboxMaxFrames", 1, 250);
        layoutMax->addWidget(spinboxMaxFrames);
        gridLayout->addLayout(layoutMax, 0, 2);

        spinboxMinTotal = MakeSpinbox(widget, "spinboxMinTotal", 1, 1000000);
        gridLayout->addWidget(spinboxMinTotal, 1, 0);
        slider = new SpanSlider(Qt::Horizontal, widget);
        slider->setObjectName(QString::fromUtf8("slider"));
        slider->setFocusPolicy(Qt::ClickFocus);
        slider->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        gridLayout->addWidget(slider, 1, 1);
        spinboxMaxTotal = MakeSpinbox(widget, "spinboxMaxTotal", 1, 1000000);
        gridLayout->addWidget(spinboxMaxTotal, 1, 2);

        QWidget::setTabOrder(spinboxCurrentFrame, spinboxMinFrames);
        QWidget::setTabOrder(spinboxMinFrames, spinboxMaxFrames);
        QWidget::setTabOrder(spinboxMaxFrames, spinboxMinTotal);
        QWidget::setTabOrder(spinboxMinTotal, spinboxMaxTotal);

        retranslateUi(widget);
        QMetaObject::connectSlotsByName(widget);
    }

    void retranslateUi(QWidget* widget)
    {
        auto tr = [](char const* text) { return QCoreApplication::translate("TimelineWidget", text); };
        widget->setWindowTitle(tr("Form"));
        spinboxMinFrames->setToolTip(tr("Playback Range Start Time"));
        spinboxCurrentFrame->setToolTip(tr("Current Time"));
        spinboxMaxFrames->setToolTip(tr("Playback Range End Time"));
        spinboxMinTotal->setToolTip(tr("Animation Start Time"));
        spinboxMaxTotal->setToolTip(tr("Animation End Time"));
    }

private:
    static Spinbox* MakeSpinbox(QWidget* parent, char const* name, int minimum, int maximum)
    {
        Spinbox* const box = new Spinbox(parent, 0);
        box->setObjectName(QString::fromUtf8(name));
        // As wide as the longest number of its range needs.
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->setFocusPolicy(Qt::StrongFocus);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setKeyboardTracking(false);
        box->setRange(minimum, maximum);
        return box;
    }
};
