#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The fluid debug panel's form: a titled frame with an empty grid for the
// parameter rows, and a spacer under it.
class Ui_PanelDebug
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* frameFluid;
    QVBoxLayout* verticalLayoutEraser_6;
    QFrame* line_10;
    QLabel* label_6;
    QGridLayout* gridLayoutFluid;
    QSpacerItem* verticalSpacer;

    void setupUi(QWidget* panel)
    {
        if (panel->objectName().isEmpty())
            panel->setObjectName(QString::fromUtf8("PanelDebug"));
        panel->resize(220, 451);
        panel->setMinimumSize(QSize(220, 0));
        panel->setMaximumSize(QSize(10000, 16777215));
        QFont font;
        font.setFamily(QString::fromUtf8("Ubuntu"));
        font.setPointSize(9);
        panel->setFont(font);
        panel->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(panel);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(4);
        verticalLayout->setContentsMargins(5, 5, 5, 5);
        frameFluid = new QWidget(panel);
        frameFluid->setObjectName(QString::fromUtf8("frameFluid"));
        frameFluid->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum));
        verticalLayoutEraser_6 = new QVBoxLayout(frameFluid);
        verticalLayoutEraser_6->setObjectName(QString::fromUtf8("verticalLayoutEraser_6"));
        verticalLayoutEraser_6->setSpacing(9);
        verticalLayoutEraser_6->setContentsMargins(0, 0, 0, 0);
        line_10 = new QFrame(frameFluid);
        line_10->setObjectName(QString::fromUtf8("line_10"));
        line_10->setFixedHeight(3);
        line_10->setFrameShape(QFrame::HLine);
        line_10->setFrameShadow(QFrame::Sunken);
        verticalLayoutEraser_6->addWidget(line_10);
        label_6 = new QLabel(frameFluid);
        label_6->setObjectName(QString::fromUtf8("label_6"));
        label_6->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
        label_6->setFixedHeight(15);
        QFont labelFont;
        labelFont.setFamily(QString::fromUtf8("Ubuntu"));
        labelFont.setWeight(50);
        labelFont.setItalic(false);
        label_6->setFont(labelFont);
        label_6->setAlignment(Qt::AlignCenter);
        verticalLayoutEraser_6->addWidget(label_6);
        gridLayoutFluid = new QGridLayout();
        gridLayoutFluid->setObjectName(QString::fromUtf8("gridLayoutFluid"));
        gridLayoutFluid->setHorizontalSpacing(4);
        gridLayoutFluid->setVerticalSpacing(0);
        verticalLayoutEraser_6->addLayout(gridLayoutFluid);
        verticalLayout->addWidget(frameFluid);
        verticalSpacer = new QSpacerItem(20, 50, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout->addItem(verticalSpacer);
        verticalLayout->setStretch(1, 1);
        panel->setWindowTitle(QCoreApplication::translate("PanelDebug", "Form"));
        label_6->setText(QCoreApplication::translate("PanelDebug", "Fluid"));
        QMetaObject::connectSlotsByName(panel);
    }
};
