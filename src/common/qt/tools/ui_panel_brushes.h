#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The tools panel's form: a strip of eight tall paint buttons above a block
// of seven small tool buttons in pairs, with undo and redo to its right.
class Ui_PanelBrushes
{
public:
    QVBoxLayout* verticalLayout_2;
    QWidget* frame;
    QVBoxLayout* verticalLayout_5;
    QHBoxLayout* horizontalLayout_3;
    // A column despite its name: the paint strip above the tools.
    QVBoxLayout* horizontalLayoutPanelBrushes;
    QFrame* framePaintModes;
    QHBoxLayout* horizontalLayout;
    QPushButton* buttonPaintWatercolor;
    QPushButton* buttonPaintAcrylic;
    QPushButton* buttonPaintPastel;
    QPushButton* buttonPaintPencil;
    QPushButton* buttonPaintInk;
    QPushButton* buttonPaintMarker;
    QPushButton* buttonPaintAirbrush;
    QPushButton* buttonToolEraser;
    QSpacerItem* paintGap;
    QWidget* PanelTools;
    QHBoxLayout* horizontalLayoutTools;
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout_G1;
    QHBoxLayout* horizontalLayout_G1_1;
    QPushButton* buttonToolBlend;
    QPushButton* buttonToolSmudge;
    QHBoxLayout* horizontalLayout_G1_2;
    QPushButton* buttonToolWet;
    QPushButton* buttonToolDry;
    QHBoxLayout* horizontalLayout_G2;
    QHBoxLayout* horizontalLayout_G2_1;
    QPushButton* buttonToolBlow;
    QPushButton* buttonToolPickColor;
    QHBoxLayout* horizontalLayout_G2_2;
    QPushButton* buttonTransform;
    QSpacerItem* transformCellSpacer;
    QSpacerItem* actionsGap;
    QVBoxLayout* verticalLayoutActions;
    QSpacerItem* actionsTopSpacer;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* buttonUndo;
    QPushButton* buttonRedo;
    QSpacerItem* actionsBottomSpacer;
    QSpacerItem* rightFiller;
    QSpacerItem* bottomFiller;

    void setupUi(QWidget* panel)
    {
        if (panel->objectName().isEmpty())
            panel->setObjectName("PanelBrushes");
        panel->resize(326, 162);
        panel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

        verticalLayout_2 = box<QVBoxLayout>(panel, "verticalLayout_2", true);
        frame = new QWidget(panel);
        frame->setObjectName("frame");
        frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        verticalLayout_2->addWidget(frame);
        verticalLayout_5 = box<QVBoxLayout>(frame, "verticalLayout_5", true);

        horizontalLayout_3 = box<QHBoxLayout>(nullptr, "horizontalLayout_3", false);
        QMargins m = horizontalLayout_3->contentsMargins();
        m.setTop(0);
        horizontalLayout_3->setContentsMargins(m);
        horizontalLayoutPanelBrushes = box<QVBoxLayout>(nullptr, "horizontalLayoutPanelBrushes", true);

        framePaintModes = new QFrame(frame);
        framePaintModes->setObjectName("framePaintModes");
        framePaintModes->setMinimumSize(0, 0);
        horizontalLayout = box<QHBoxLayout>(framePaintModes, "horizontalLayout", true);
        buttonPaintWatercolor = paint_button(framePaintModes, "buttonPaintWatercolor");
        buttonPaintAcrylic = paint_button(framePaintModes, "buttonPaintAcrylic");
        buttonPaintPastel = paint_button(framePaintModes, "buttonPaintPastel");
        buttonPaintPencil = paint_button(framePaintModes, "buttonPaintPencil");
        buttonPaintInk = paint_button(framePaintModes, "buttonPaintInk");
        buttonPaintMarker = paint_button(framePaintModes, "buttonPaintMarker");
        buttonPaintAirbrush = paint_button(framePaintModes, "buttonPaintAirbrush");
        buttonToolEraser = paint_button(framePaintModes, "buttonToolEraser");
        buttonPaintWatercolor->setChecked(true);
        horizontalLayoutPanelBrushes->addWidget(framePaintModes);
        paintGap = new QSpacerItem(5, 5, QSizePolicy::Minimum, QSizePolicy::Fixed);
        horizontalLayoutPanelBrushes->addItem(paintGap);

        PanelTools = new QWidget(frame);
        PanelTools->setObjectName("PanelTools");
        horizontalLayoutTools = box<QHBoxLayout>(PanelTools, "horizontalLayoutTools", true);
        verticalLayout = box<QVBoxLayout>(nullptr, "verticalLayout", false);
        horizontalLayout_G1 = box<QHBoxLayout>(nullptr, "horizontalLayout_G1", false);
        m = horizontalLayout_G1->contentsMargins();
        m.setLeft(0);
        horizontalLayout_G1->setContentsMargins(m);
        horizontalLayout_G1_1 = box<QHBoxLayout>(nullptr, "horizontalLayout_G1_1", false);
        buttonToolBlend = tool_button(PanelTools, "buttonToolBlend", "vel-tools-blend.png", true);
        buttonToolSmudge = tool_button(PanelTools, "buttonToolSmudge", "vel-tools-smudge.png", true);
        buttonToolSmudge->setChecked(false);
        buttonToolSmudge->setEnabled(true);
        horizontalLayout_G1_1->addWidget(buttonToolBlend);
        horizontalLayout_G1_1->addWidget(buttonToolSmudge);
        horizontalLayout_G1_2 = box<QHBoxLayout>(nullptr, "horizontalLayout_G1_2", false);
        buttonToolWet = tool_button(PanelTools, "buttonToolWet", "vel-tools-wet.png", true);
        buttonToolDry = tool_button(PanelTools, "buttonToolDry", "vel-tools-sponge.png", true);
        buttonToolDry->setCursor(Qt::ArrowCursor);
        horizontalLayout_G1_2->addWidget(buttonToolWet);
        horizontalLayout_G1_2->addWidget(buttonToolDry);
        horizontalLayout_G1->addLayout(horizontalLayout_G1_1);
        horizontalLayout_G1->addLayout(horizontalLayout_G1_2);
        horizontalLayout_G2 = box<QHBoxLayout>(nullptr, "horizontalLayout_G2", false);
        horizontalLayout_G2_1 = box<QHBoxLayout>(nullptr, "horizontalLayout_G2_1", false);
        buttonToolBlow = tool_button(PanelTools, "buttonToolBlow", "vel-tools-blow.png", true);
        buttonToolPickColor = tool_button(PanelTools, "buttonToolPickColor", "vel-tools-pick.png", true);
        buttonToolPickColor->setChecked(false);
        horizontalLayout_G2_1->addWidget(buttonToolBlow);
        horizontalLayout_G2_1->addWidget(buttonToolPickColor);
        horizontalLayout_G2_2 = box<QHBoxLayout>(nullptr, "horizontalLayout_G2_2", false);
        buttonTransform = tool_button(PanelTools, "buttonTransform", "vel-tools-resize.png", true);
        transformCellSpacer = new QSpacerItem(28, 28, QSizePolicy::Fixed, QSizePolicy::Minimum);
        horizontalLayout_G2_2->addWidget(buttonTransform);
        horizontalLayout_G2_2->addItem(transformCellSpacer);
        horizontalLayout_G2->addLayout(horizontalLayout_G2_1);
        horizontalLayout_G2->addLayout(horizontalLayout_G2_2);
        verticalLayout->addLayout(horizontalLayout_G1);
        verticalLayout->addLayout(horizontalLayout_G2);
        horizontalLayoutTools->addLayout(verticalLayout);
        actionsGap = new QSpacerItem(28, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        horizontalLayoutTools->addItem(actionsGap);
        verticalLayoutActions = box<QVBoxLayout>(nullptr, "verticalLayoutActions", false);
        actionsTopSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        verticalLayoutActions->addItem(actionsTopSpacer);
        horizontalLayout_2 = box<QHBoxLayout>(nullptr, "horizontalLayout_2", false);
        buttonUndo = tool_button(PanelTools, "buttonUndo", "undo.png", false);
        buttonRedo = tool_button(PanelTools, "buttonRedo", "redo.png", false);
        buttonUndo->setCursor(Qt::ArrowCursor);
        buttonRedo->setCursor(Qt::ArrowCursor);
        horizontalLayout_2->addWidget(buttonUndo);
        horizontalLayout_2->addWidget(buttonRedo);
        verticalLayoutActions->addLayout(horizontalLayout_2);
        actionsBottomSpacer = new QSpacerItem(0, 30, QSizePolicy::Minimum, QSizePolicy::Fixed);
        verticalLayoutActions->addItem(actionsBottomSpacer);
        horizontalLayoutTools->addLayout(verticalLayoutActions);
        horizontalLayoutPanelBrushes->addWidget(PanelTools);

        horizontalLayout_3->addLayout(horizontalLayoutPanelBrushes);
        rightFiller = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_3->addItem(rightFiller);
        verticalLayout_5->addLayout(horizontalLayout_3);
        bottomFiller = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout_5->addItem(bottomFiller);

        retranslateUi(panel);
        QMetaObject::connectSlotsByName(panel);
    }

    void retranslateUi(QWidget*)
    {
        struct Tip
        {
            QPushButton* button;
            char const* text;
        };
        Tip const tips[] = {
            {buttonPaintWatercolor, QT_TRANSLATE_NOOP("PanelBrushes", "Watercolor (B)")},
            {buttonPaintAcrylic, QT_TRANSLATE_NOOP("PanelBrushes", "Acrylic (B)")},
            {buttonPaintPastel, QT_TRANSLATE_NOOP("PanelBrushes", "Pastel (B)")},
            {buttonPaintPencil, QT_TRANSLATE_NOOP("PanelBrushes", "Pencil (B)")},
            {buttonPaintInk, QT_TRANSLATE_NOOP("PanelBrushes", "Ink Pen (B)")},
            {buttonPaintMarker, QT_TRANSLATE_NOOP("PanelBrushes", "Marker (B)")},
            {buttonPaintAirbrush, QT_TRANSLATE_NOOP("PanelBrushes", "Airbrush (B)")},
            {buttonToolEraser, QT_TRANSLATE_NOOP("PanelBrushes", "Eraser (E)")},
            {buttonToolBlend, QT_TRANSLATE_NOOP("PanelBrushes", "Blend (N)")},
            {buttonToolSmudge, QT_TRANSLATE_NOOP("PanelBrushes", "Smear (S)")},
            {buttonToolWet, QT_TRANSLATE_NOOP("PanelBrushes", "Water (W)")},
            {buttonToolDry, QT_TRANSLATE_NOOP("PanelBrushes", "Dry (D)")},
            {buttonToolBlow, QT_TRANSLATE_NOOP("PanelBrushes", "Blow (O / Shift)")},
            {buttonToolPickColor, QT_TRANSLATE_NOOP("PanelBrushes", "Pick Color (I / Alt / X)")},
            {buttonTransform, QT_TRANSLATE_NOOP("PanelBrushes", "Transform (T / Ctrl+T)")},
            {buttonUndo, QT_TRANSLATE_NOOP("PanelBrushes", "Undo")},
            {buttonRedo, QT_TRANSLATE_NOOP("PanelBrushes", "Redo")},
        };
        for (Tip const& tip : tips) {
            tip.button->setToolTip(QCoreApplication::translate("PanelBrushes", tip.text));
            tip.button->setText(QString());
        }
    }

private:
    // Spacing 0; margins 0 when told, else the style's.
    template <class Box>
    static Box* box(QWidget* parent, char const* name, bool noMargins)
    {
        Box* const layout = parent ? new Box(parent) : new Box();
        layout->setObjectName(name);
        layout->setSpacing(0);
        if (noMargins)
            layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }

    QPushButton* paint_button(QFrame* parent, char const* name)
    {
        auto* const button = new QPushButton(parent);
        button->setObjectName(name);
        button->setMinimumSize(24, 64);
        button->setMaximumSize(24, 64);
        button->setFocusPolicy(Qt::ClickFocus);
        button->setCheckable(true);
        horizontalLayout->addWidget(button);
        return button;
    }

    static QPushButton* tool_button(QWidget* parent, char const* name, char const* icon, bool checkable)
    {
        auto* const button = new QPushButton(parent);
        button->setObjectName(name);
        button->setMinimumSize(28, 28);
        button->setMaximumSize(28, 28);
        button->setFocusPolicy(Qt::ClickFocus);
        button->setIcon(QIcon(QString(":/icons/final/hires/") + icon));
        button->setCheckable(checkable);
        button->setAutoExclusive(false);
        return button;
    }
};
