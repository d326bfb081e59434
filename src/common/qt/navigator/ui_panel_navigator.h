#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"

// The navigator panel's form: the thumbnail row, then a zoom row and a
// rotation row of buttons, a slider and a spin box each.
class Ui_PanelNavigator
{
public:
    QVBoxLayout* verticalLayout;
    QHBoxLayout* layoutNavigatorWidget;
    QWidget* panelZoom;
    QHBoxLayout* PanelNavigator_3;
    QPushButton* buttonZoomOut;
    QPushButton* buttonZoomIn;
    QSliderClickNGo* sliderZoom;
    Spinbox* spinboxZoom;
    QPushButton* buttonZoomReset;
    QPushButton* buttonZoomToFit;
    QWidget* panelRotation;
    QHBoxLayout* horizontalLayout;
    QPushButton* buttonRotationAngleDec;
    QPushButton* buttonRotationAngleInc;
    QSliderClickNGo* sliderRotationAngle;
    Spinbox* spinboxRotationAngle;
    QPushButton* buttonRotationAngleReset;
    QPushButton* buttonFlip;

    void setupUi(QWidget* panel)
    {
        if (panel->objectName().isEmpty())
            panel->setObjectName(QString::fromUtf8("PanelNavigator"));
        panel->resize(316, 255);

        verticalLayout = new QVBoxLayout(panel);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        layoutNavigatorWidget = new QHBoxLayout();
        layoutNavigatorWidget->setObjectName(QString::fromUtf8("layoutNavigatorWidget"));
        layoutNavigatorWidget->setSpacing(0);
        layoutNavigatorWidget->setContentsMargins(-1, 200, -1, 0);
        verticalLayout->addLayout(layoutNavigatorWidget);
        verticalLayout->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Fixed));

        panelZoom = new QWidget(panel);
        panelZoom->setObjectName(QString::fromUtf8("panelZoom"));
        PanelNavigator_3 = new QHBoxLayout(panelZoom);
        PanelNavigator_3->setObjectName(QString::fromUtf8("PanelNavigator_3"));
        PanelNavigator_3->setSpacing(0);
        PanelNavigator_3->setContentsMargins(0, 0, 0, 0);
        buttonZoomOut = MakeButton(panelZoom, "buttonZoomOut", ":/icons/final/hires/zoom-out.png");
        PanelNavigator_3->addWidget(buttonZoomOut);
        buttonZoomIn = MakeButton(panelZoom, "buttonZoomIn", ":/icons/final/hires/zoom-in.png");
        PanelNavigator_3->addWidget(buttonZoomIn);
        sliderZoom = MakeSlider(panelZoom, "sliderZoom");
        sliderZoom->setMaximum(100);
        PanelNavigator_3->addWidget(sliderZoom);
        spinboxZoom = MakeSpinbox(panelZoom, "spinboxZoom");
        spinboxZoom->setSuffix(QString::fromUtf8("%"));
        spinboxZoom->setMinimum(5);
        spinboxZoom->setMaximum(100);
        spinboxZoom->setValue(100);
        PanelNavigator_3->addWidget(spinboxZoom);
        PanelNavigator_3->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        buttonZoomReset = MakeButton(panelZoom, "buttonZoomReset", ":/icons/final/hires/zoom-100.png");
        PanelNavigator_3->addWidget(buttonZoomReset);
        buttonZoomToFit = MakeButton(panelZoom, "buttonZoomToFit", ":/icons/final/hires/zoom-fit.png");
        PanelNavigator_3->addWidget(buttonZoomToFit);
        verticalLayout->addWidget(panelZoom);

        panelRotation = new QWidget(panel);
        panelRotation->setObjectName(QString::fromUtf8("panelRotation"));
        horizontalLayout = new QHBoxLayout(panelRotation);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        buttonRotationAngleDec = MakeButton(panelRotation, "buttonRotationAngleDec", ":/icons/final/hires/rotate-left.png");
        horizontalLayout->addWidget(buttonRotationAngleDec);
        buttonRotationAngleInc =
            MakeButton(panelRotation, "buttonRotationAngleInc", ":/icons/final/hires/rotate-right.png");
        horizontalLayout->addWidget(buttonRotationAngleInc);
        sliderRotationAngle = MakeSlider(panelRotation, "sliderRotationAngle");
        sliderRotationAngle->setRange(-180, 180);
        horizontalLayout->addWidget(sliderRotationAngle);
        spinboxRotationAngle = MakeSpinbox(panelRotation, "spinboxRotationAngle");
        spinboxRotationAngle->setSuffix(QString::fromUtf8("\u00b0"));
        spinboxRotationAngle->setRange(-180, 180);
        spinboxRotationAngle->setSingleStep(3);
        spinboxRotationAngle->setValue(0);
        horizontalLayout->addWidget(spinboxRotationAngle);
        horizontalLayout->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        buttonRotationAngleReset =
            MakeButton(panelRotation, "buttonRotationAngleReset", ":/icons/final/hires/rotate-reset.png");
        horizontalLayout->addWidget(buttonRotationAngleReset);
        buttonFlip = MakeButton(panelRotation, "buttonFlip", ":/icons/final/hires/rotate-mirror.png");
        buttonFlip->setCheckable(true);
        horizontalLayout->addWidget(buttonFlip);
        verticalLayout->addWidget(panelRotation);

        retranslateUi(panel);
        QMetaObject::connectSlotsByName(panel);
    }

    void retranslateUi(QWidget* panel)
    {
        auto tr = [](char const* text) { return QCoreApplication::translate("PanelNavigator", text); };
        panel->setWindowTitle(tr("Form"));
        buttonZoomOut->setToolTip(tr("Zoom Out (-)"));
        buttonZoomIn->setToolTip(tr("Zoom In (+)"));
        sliderZoom->setToolTip(tr("Zoom"));
        spinboxZoom->setToolTip(tr("Zoom"));
        buttonZoomReset->setToolTip(tr("Reset Zoom to 100% (0)"));
        buttonZoomToFit->setToolTip(tr("Fit to Screen (.)"));
        buttonRotationAngleDec->setToolTip(tr("Rotate Counterclockwise"));
        buttonRotationAngleInc->setToolTip(tr("Rotate Clockwise"));
        sliderRotationAngle->setToolTip(tr("Rotation"));
        spinboxRotationAngle->setToolTip(tr("Rotation"));
        buttonRotationAngleReset->setToolTip(tr("Reset Rotation"));
        buttonFlip->setToolTip(tr("Flip"));
    }

private:
    static QPushButton* MakeButton(QWidget* parent, char const* name, char const* icon)
    {
        auto* const button = new QPushButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setMinimumSize(24, 24);
        button->setMaximumSize(24, 24);
        button->setFocusPolicy(Qt::ClickFocus);
        button->setIcon(QIcon(QString::fromUtf8(icon)));
        return button;
    }

    static QSliderClickNGo* MakeSlider(QWidget* parent, char const* name)
    {
        auto* const slider = new QSliderClickNGo(Qt::Horizontal, parent);
        slider->setObjectName(QString::fromUtf8(name));
        slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        slider->setFocusPolicy(Qt::ClickFocus);
        return slider;
    }

    static Spinbox* MakeSpinbox(QWidget* parent, char const* name)
    {
        auto* const box = new Spinbox(parent);
        box->setObjectName(QString::fromUtf8(name));
        // No fixed minimum width: the box's own keeps its longest value whole.
        box->setMinimumHeight(18);
        box->setMaximumSize(100, 100);
        box->setFocusPolicy(Qt::StrongFocus);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setKeyboardTracking(false);
        return box;
    }
};
