#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

// The controls of the colour picker's and the transform tool's frames, with
// their layouts (panel_controls_pick_transform.cpp).
void build_pick_color_frame(QWidget* frame);
void build_transform_frame(QWidget* frame);

// The tool options panel's form: the container of the tool frames, which
// holds the colour picker's and the transform tool's frames with their
// controls, and the hidden version label. The brush frames are inserted above
// them at run time. The panel's on_ slots are connected by name to the
// controls, so these are built before that.
class Ui_PanelControls
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* frameToolSettings;
    QVBoxLayout* layout_frameToolSettings;
    QWidget* framePickColor;
    QWidget* frameTransform;
    QLabel* labelVersion;

    void setupUi(QWidget* panel)
    {
        if (panel->objectName().isEmpty())
            panel->setObjectName("PanelControls");
        panel->resize(253, 573);
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        panel->setMinimumSize(0, 0);
        panel->setMaximumSize(10000, 10000);
        verticalLayout = new QVBoxLayout(panel);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setSpacing(4);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        frameToolSettings = new QWidget(panel);
        frameToolSettings->setObjectName("frameToolSettings");
        layout_frameToolSettings = new QVBoxLayout(frameToolSettings);
        layout_frameToolSettings->setObjectName("layout_frameToolSettings");
        layout_frameToolSettings->setSpacing(0);
        layout_frameToolSettings->setContentsMargins(0, 0, 0, 0);
        framePickColor = new QWidget(frameToolSettings);
        framePickColor->setObjectName("framePickColor");
        framePickColor->setMaximumSize(16777215, 10000);
        build_pick_color_frame(framePickColor);
        layout_frameToolSettings->addWidget(framePickColor);
        frameTransform = new QWidget(frameToolSettings);
        frameTransform->setObjectName("frameTransform");
        frameTransform->setMaximumSize(16777215, 10000);
        build_transform_frame(frameTransform);
        layout_frameToolSettings->addWidget(frameTransform);
        verticalLayout->addWidget(frameToolSettings);

        labelVersion = new QLabel(panel);
        labelVersion->setObjectName("labelVersion");
        labelVersion->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        verticalLayout->addWidget(labelVersion);

        retranslateUi(panel);
        QMetaObject::connectSlotsByName(panel);
    }

    void retranslateUi(QWidget* panel)
    {
        panel->setWindowTitle(QCoreApplication::translate("PanelControls", "Form"));
        labelVersion->setText(QCoreApplication::translate("PanelControls", "Vellora beta v.0.6.0"));
    }
};
