#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QWidget>

#include "common/qt/tilt/tilt_view.h"

// The tilt panel's form: the tilt view in a frame, without margins.
class Ui_PanelTilt
{
public:
    QHBoxLayout* horizontalLayout_2;
    QWidget* frameTilt;
    QHBoxLayout* horizontalLayout;
    TiltView* tiltView;

    void setupUi(QWidget* panel)
    {
        if (panel->objectName().isEmpty())
            panel->setObjectName(QString::fromUtf8("PanelTilt"));
        panel->resize(220, 200);
        panel->setMinimumSize(QSize(50, 50));
        horizontalLayout_2 = new QHBoxLayout(panel);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        frameTilt = new QWidget(panel);
        frameTilt->setObjectName(QString::fromUtf8("frameTilt"));
        horizontalLayout = new QHBoxLayout(frameTilt);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        tiltView = new TiltView(frameTilt);
        tiltView->setObjectName(QString::fromUtf8("tiltView"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHeightForWidth(tiltView->sizePolicy().hasHeightForWidth());
        tiltView->setSizePolicy(policy);
        horizontalLayout->addWidget(tiltView);
        horizontalLayout_2->addWidget(frameTilt);
        panel->setWindowTitle(QCoreApplication::translate("PanelTilt", "Form"));
        QMetaObject::connectSlotsByName(panel);
    }
};
