#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include "common/qt/layers/layer_drop_button.h"
#include "common/qt/layers/layers_view.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/combo_box_base.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"

// The layers panel's form: the wet-layer buttons, the current layer's blend
// mode, opacity and lock, the layer table, the canvas and background rows
// and the layer buttons.
class Ui_PanelLayers
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* buttons_28x28;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* buttonShowWet;
    QPushButton* buttonPlaySimulation;
    QPushButton* buttonWetAll;
    QPushButton* buttonDryAll;
    QPushButton* buttonFastDry;
    QFrame* lineLayer;
    QGridLayout* gridLayout;
    QLabel* label;
    ComboBoxBase* comboboxBlending;
    QLabel* label_2;
    QSliderClickNGo* sliderOpacity;
    Spinbox* spinboxOpacity;
    QLabel* labelLock;
    QPushButton* buttonLock;
    LayersView* tableView;
    QWidget* frameBgLayer;
    QHBoxLayout* horizontalLayout_3;
    QPushButton* checkboxBgLayer;
    QPushButton* buttonBgLayer;
    QLabel* label_5;
    QWidget* frameBgColor;
    QHBoxLayout* horizontalLayout;
    QPushButton* checkboxBgColor;
    ColorButton* buttonBgColor;
    QLabel* label_3;
    QFrame* lineLayer_2;
    QHBoxLayout* layoutButtons;
    LayerDropButton* buttonClean;
    QPushButton* buttonExportToPhotoshop;
    LayerDropButton* buttonNew;
    QPushButton* buttonNewEditable;
    LayerDropButton* buttonDuplicate;
    LayerDropButton* buttonCollapse;
    QPushButton* buttonBlendToLayerBelow;
    LayerDropButton* buttonDelete;
    QPushButton* buttonImportImage;

    void setupUi(QWidget* panel)
    {
        if (panel->objectName().isEmpty())
            panel->setObjectName(QString::fromUtf8("PanelLayers"));
        panel->resize(214, 526);
        panel->setMinimumSize(QSize(214, 240));
        panel->setStyleSheet(QString());

        verticalLayout = new QVBoxLayout(panel);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        buttons_28x28 = new QWidget(panel);
        buttons_28x28->setObjectName(QString::fromUtf8("buttons_28x28"));
        horizontalLayout_2 = new QHBoxLayout(buttons_28x28);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(2, 0, 2, 1);
        buttonShowWet = Button(buttons_28x28, "buttonShowWet", 28, 28, "vel-tools-show_wet-2.png");
        buttonShowWet->setCheckable(true);
        buttonShowWet->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout_2->addWidget(buttonShowWet);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonPlaySimulation = Button(buttons_28x28, "buttonPlaySimulation", 28, 28, "timeline-play.png",
                                      "timeline-pause.png");
        buttonPlaySimulation->setCheckable(true);
        buttonPlaySimulation->setChecked(false);
        buttonPlaySimulation->setFocusPolicy(Qt::NoFocus);
        horizontalLayout_2->addWidget(buttonPlaySimulation);
        buttonWetAll = Button(buttons_28x28, "buttonWetAll", 28, 28, "vel-tools-wet-canvas.png");
        buttonWetAll->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout_2->addWidget(buttonWetAll);
        buttonDryAll = Button(buttons_28x28, "buttonDryAll", 28, 28, "vel-tools-dry-canvas.png");
        buttonDryAll->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout_2->addWidget(buttonDryAll);
        buttonFastDry = Button(buttons_28x28, "buttonFastDry", 28, 28, "vel-tools-fast-dry.png");
        buttonFastDry->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout_2->addWidget(buttonFastDry);
        verticalLayout->addWidget(buttons_28x28);

        lineLayer = Line(panel, "lineLayer");
        verticalLayout->addWidget(lineLayer);

        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(1, -1, 0, 0);
        gridLayout->setColumnMinimumWidth(0, 45);
        label = Caption(panel, "label");
        gridLayout->addWidget(label, 1, 0, 1, 1);
        comboboxBlending = new ComboBoxBase(panel);
        comboboxBlending->setObjectName(QString::fromUtf8("comboboxBlending"));
        comboboxBlending->setMaximumWidth(1000);
        comboboxBlending->setFocusPolicy(Qt::ClickFocus);
        comboboxBlending->setMaxVisibleItems(50);
        // The longest mode's room, without widening the panel past its minimum.
        comboboxBlending->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        comboboxBlending->setMinimumContentsLength(9);
        comboboxBlending->setFrame(true);
        gridLayout->addWidget(comboboxBlending, 1, 1, 1, 2);
        label_2 = Caption(panel, "label_2");
        gridLayout->addWidget(label_2, 2, 0, 1, 1);
        sliderOpacity = new QSliderClickNGo(panel);
        sliderOpacity->setObjectName(QString::fromUtf8("sliderOpacity"));
        sliderOpacity->setMaximumSize(QSize(100000, 16777215));
        sliderOpacity->setOrientation(Qt::Horizontal);
        sliderOpacity->setFocusPolicy(Qt::ClickFocus);
        gridLayout->addWidget(sliderOpacity, 2, 1, 1, 1);
        spinboxOpacity = new Spinbox(panel);
        spinboxOpacity->setObjectName(QString::fromUtf8("spinboxOpacity"));
        // As wide as "100" needs in the interface's font.
        spinboxOpacity->setMinimumHeight(22);
        spinboxOpacity->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        spinboxOpacity->setFocusPolicy(Qt::StrongFocus);
        spinboxOpacity->setButtonSymbols(QAbstractSpinBox::NoButtons);
        gridLayout->addWidget(spinboxOpacity, 2, 2, 1, 1);
        labelLock = Caption(panel, "labelLock");
        gridLayout->addWidget(labelLock, 3, 0, 1, 1);
        buttonLock = Button(panel, "buttonLock", 20, 20, "layer-unlocked-small-B.png", "layer-locked-small.png");
        buttonLock->setCheckable(true);
        buttonLock->setFocusPolicy(Qt::NoFocus);
        gridLayout->addWidget(buttonLock, 3, 1, 1, 1);
        verticalLayout->addLayout(gridLayout);

        verticalLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

        tableView = new LayersView(panel);
        tableView->setObjectName(QString::fromUtf8("tableView"));
        tableView->setMinimumSize(QSize(0, 0));
        tableView->setMaximumSize(QSize(16777215, 10000));
        tableView->setFocusPolicy(Qt::ClickFocus);
        tableView->setAutoScroll(true);
        tableView->setDragDropMode(QAbstractItemView::InternalMove);
        tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        tableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        tableView->horizontalHeader()->setMinimumSectionSize(30);
        verticalLayout->addWidget(tableView);

        verticalLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

        frameBgLayer = new QWidget(panel);
        frameBgLayer->setObjectName(QString::fromUtf8("frameBgLayer"));
        horizontalLayout_3 = new QHBoxLayout(frameBgLayer);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(2);
        horizontalLayout_3->setContentsMargins(2, 0, 2, 1);
        checkboxBgLayer = Button(frameBgLayer, "checkboxBgLayer", 28, 28, "vel-eye-invisible.png", "vel-eye-visible.png");
        checkboxBgLayer->setCheckable(true);
        checkboxBgLayer->setChecked(true);
        checkboxBgLayer->setFocusPolicy(Qt::NoFocus);
        horizontalLayout_3->addWidget(checkboxBgLayer);
        buttonBgLayer = Button(frameBgLayer, "buttonBgLayer", 38, 28, nullptr);
        buttonBgLayer->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout_3->addWidget(buttonBgLayer);
        label_5 = new QLabel(frameBgLayer);
        label_5->setObjectName(QString::fromUtf8("label_5"));
        label_5->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        horizontalLayout_3->addWidget(label_5);
        verticalLayout->addWidget(frameBgLayer);

        frameBgColor = new QWidget(panel);
        frameBgColor->setObjectName(QString::fromUtf8("frameBgColor"));
        horizontalLayout = new QHBoxLayout(frameBgColor);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(2);
        horizontalLayout->setContentsMargins(2, 0, 2, 1);
        checkboxBgColor = Button(frameBgColor, "checkboxBgColor", 28, 28, "vel-eye-invisible.png", "vel-eye-visible.png");
        checkboxBgColor->setCheckable(true);
        checkboxBgColor->setChecked(true);
        checkboxBgColor->setFocusPolicy(Qt::NoFocus);
        horizontalLayout->addWidget(checkboxBgColor);
        buttonBgColor = new ColorButton(frameBgColor);
        buttonBgColor->setObjectName(QString::fromUtf8("buttonBgColor"));
        buttonBgColor->setMinimumSize(QSize(38, 28));
        buttonBgColor->setMaximumSize(QSize(38, 28));
        buttonBgColor->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout->addWidget(buttonBgColor);
        label_3 = new QLabel(frameBgColor);
        label_3->setObjectName(QString::fromUtf8("label_3"));
        label_3->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        horizontalLayout->addWidget(label_3);
        verticalLayout->addWidget(frameBgColor);

        lineLayer_2 = Line(panel, "lineLayer_2");
        verticalLayout->addWidget(lineLayer_2);

        layoutButtons = new QHBoxLayout();
        layoutButtons->setObjectName(QString::fromUtf8("layoutButtons"));
        layoutButtons->setSpacing(0);
        layoutButtons->setContentsMargins(2, 0, 2, -1);
        buttonClean = DropButton(panel, "buttonClean", "layer-clean.png");
        buttonClean->setCheckable(false);
        layoutButtons->addWidget(buttonClean);
        buttonExportToPhotoshop = Button(panel, "buttonExportToPhotoshop", 24, 24, nullptr);
        SetIconWithDisabled(buttonExportToPhotoshop, ":/icons/final/layer-tp2psd.png",
                            ":/icons/final/disabled/layer-tp2psd.png");
        buttonExportToPhotoshop->setFocusPolicy(Qt::ClickFocus);
        layoutButtons->addWidget(buttonExportToPhotoshop);
        layoutButtons->addItem(new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonNew = DropButton(panel, "buttonNew", "layer-add-2.png");
        layoutButtons->addWidget(buttonNew);
        buttonNewEditable = Button(panel, "buttonNewEditable", 24, 24, nullptr);
        SetIconWithDisabled(buttonNewEditable, ":/icons/final/layer-add-vector-3.png",
                            ":/icons/final/disabled/layer-add-vector-3.png");
        buttonNewEditable->setFocusPolicy(Qt::ClickFocus);
        layoutButtons->addWidget(buttonNewEditable);
        buttonDuplicate = DropButton(panel, "buttonDuplicate", "layer-duplicate-5.png");
        layoutButtons->addWidget(buttonDuplicate);
        buttonCollapse = DropButton(panel, "buttonCollapse", "layer-collapse-2.png");
        layoutButtons->addWidget(buttonCollapse);
        buttonBlendToLayerBelow = Button(panel, "buttonBlendToLayerBelow", 24, 24, "layer-collapse-2.png");
        buttonBlendToLayerBelow->setFocusPolicy(Qt::ClickFocus);
        layoutButtons->addWidget(buttonBlendToLayerBelow);
        buttonDelete = DropButton(panel, "buttonDelete", "layer-remove-2.png");
        layoutButtons->addWidget(buttonDelete);
        buttonImportImage = Button(panel, "buttonImportImage", 24, 24, "layer-import.png");
        buttonImportImage->setFocusPolicy(Qt::ClickFocus);
        layoutButtons->addWidget(buttonImportImage);
        verticalLayout->addLayout(layoutButtons);

        retranslateUi(panel);
        QMetaObject::connectSlotsByName(panel);
    }

    void retranslateUi(QWidget* panel)
    {
        auto tr = [](char const* text) { return QCoreApplication::translate("PanelLayers", text, nullptr); };
        panel->setWindowTitle(tr("Form"));
        buttonShowWet->setToolTip(tr("Show Wet (H)"));
        buttonWetAll->setToolTip(tr("Wet the Layer"));
        buttonDryAll->setToolTip(tr("Dry the Layer"));
        buttonFastDry->setToolTip(tr("Fast Dry (F) (water is removed, but layer remains wet)"));
        label->setText(tr("Blending"));
        comboboxBlending->setToolTip(tr("Layer Blending Mode"));
        label_2->setText(tr("Opacity"));
        labelLock->setText(tr("Lock"));
        buttonLock->setToolTip(tr("Lock Layer"));
        checkboxBgLayer->setToolTip(tr("Show | Hide Canvas"));
        buttonBgLayer->setToolTip(tr("Select Canvas"));
        label_5->setText(tr("Canvas"));
        checkboxBgColor->setToolTip(tr("Show | Hide Background Color"));
        buttonBgColor->setToolTip(tr("Select Background Color"));
        label_3->setText(tr("Background Color"));
        buttonClean->setToolTip(tr("Clear Layer (Del)"));
        buttonExportToPhotoshop->setToolTip(tr("Export to Photoshop"));
        buttonNew->setToolTip(tr("Add Layer"));
        buttonNewEditable->setToolTip(tr("Add Vector Layer"));
        buttonDuplicate->setToolTip(tr("Duplicate Layer"));
        buttonCollapse->setToolTip(tr("Merge Layers"));
        buttonBlendToLayerBelow->setToolTip(tr("Blend to Layer Below"));
        buttonDelete->setToolTip(tr("Remove Layer"));
        buttonImportImage->setToolTip(tr("Import Image..."));
        for (QPushButton* button : {buttonShowWet, buttonPlaySimulation, buttonWetAll, buttonDryAll, buttonFastDry,
                                    buttonLock, checkboxBgLayer, buttonBgLayer, checkboxBgColor,
                                    static_cast<QPushButton*>(buttonBgColor), static_cast<QPushButton*>(buttonClean),
                                    buttonExportToPhotoshop, static_cast<QPushButton*>(buttonNew), buttonNewEditable,
                                    static_cast<QPushButton*>(buttonDuplicate), static_cast<QPushButton*>(buttonCollapse),
                                    buttonBlendToLayerBelow, static_cast<QPushButton*>(buttonDelete), buttonImportImage})
            button->setText(QString());
    }

private:
    static QString Hires(char const* file) { return QString::fromUtf8(":/icons/final/hires/") + QString::fromUtf8(file); }

    static void Fix(QWidget* widget, int width, int height)
    {
        widget->setMinimumSize(QSize(width, height));
        widget->setMaximumSize(QSize(width, height));
    }

    // A fixed-size button with the icon (and the icon of its checked state).
    static QPushButton* Button(QWidget* parent, char const* name, int width, int height, char const* icon,
                               char const* checkedIcon = nullptr)
    {
        auto* const button = new QPushButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        Fix(button, width, height);
        SetIcons(button, icon, checkedIcon);
        return button;
    }

    static LayerDropButton* DropButton(QWidget* parent, char const* name, char const* icon)
    {
        auto* const button = new LayerDropButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        Fix(button, 24, 24);
        button->setFocusPolicy(Qt::ClickFocus);
        SetIcons(button, icon, nullptr);
        return button;
    }

    static void SetIcons(QPushButton* button, char const* icon, char const* checkedIcon)
    {
        if (!icon)
            return;
        QIcon icons;
        icons.addFile(Hires(icon), QSize(), QIcon::Normal, QIcon::Off);
        if (checkedIcon)
            icons.addFile(Hires(checkedIcon), QSize(), QIcon::Normal, QIcon::On);
        button->setIcon(icons);
    }

    static void SetIconWithDisabled(QPushButton* button, char const* icon, char const* disabledIcon)
    {
        QIcon icons;
        icons.addFile(QString::fromUtf8(icon), QSize(), QIcon::Normal, QIcon::Off);
        icons.addFile(QString::fromUtf8(disabledIcon), QSize(), QIcon::Disabled, QIcon::Off);
        button->setIcon(icons);
    }

    static QLabel* Caption(QWidget* parent, char const* name)
    {
        auto* const caption = new QLabel(parent);
        caption->setObjectName(QString::fromUtf8(name));
        // No fixed minimum: it would cut a caption longer than it.
        return caption;
    }

    static QFrame* Line(QWidget* parent, char const* name)
    {
        auto* const line = new QFrame(parent);
        line->setObjectName(QString::fromUtf8(name));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setLineWidth(1);
        line->setMidLineWidth(0);
        return line;
    }
};
