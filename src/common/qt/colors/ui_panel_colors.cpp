#include "common/qt/colors/ui_panel_colors.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "common/qt/colors/colors_view.h"
#include "common/qt/toolkit/list_view_drop_sort.h"

namespace {

QPushButton* make_button(QWidget* parent, char const* name, char const* icon, bool checkable, bool clickFocus)
{
    auto* const button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumSize(24, 24);
    button->setMaximumSize(24, 24);
    if (clickFocus)
        button->setFocusPolicy(Qt::ClickFocus);
    button->setCheckable(checkable);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    return button;
}

} // namespace

void Ui_PanelColors::setupUi(QWidget* panel)
{
    panel->setObjectName("PanelColors");
    panel->resize(178, 447);
    panel->setMinimumWidth(67);
    panel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

    horizontalLayout = new QHBoxLayout(panel);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    splitter = new QSplitter(Qt::Vertical, panel);
    splitter->setObjectName("splitter");
    splitter->setHandleWidth(4);

    frameColorsView = new QWidget(splitter);
    frameColorsView->setObjectName("frameColorsView");
    verticalLayout = new QVBoxLayout(frameColorsView);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    colorsViewRecent = new ColorsView(frameColorsView);
    colorsViewRecent->setObjectName("colorsViewRecent");
    colorsViewRecent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    colorsViewRecent->setMinimumHeight(20);
    colorsViewRecent->setMaximumHeight(20);
    colorsViewRecent->setBaseSize(0, 22);
    colorsViewRecent->setFocusPolicy(Qt::ClickFocus);
    colorsViewRecent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colorsViewRecent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colorsViewRecent->setSpacing(0);
    verticalLayout->addWidget(colorsViewRecent);

    colorsView = new ColorsView(frameColorsView);
    colorsView->setObjectName("colorsView");
    colorsView->setMinimumSize(0, 0);
    colorsView->setFocusPolicy(Qt::ClickFocus);
    colorsView->setViewMode(QListView::IconMode);
    colorsView->setUniformItemSizes(true);
    verticalLayout->addWidget(colorsView);

    hlayoutColorsView = new QHBoxLayout();
    hlayoutColorsView->setObjectName("hlayoutColorsView");
    hlayoutColorsView->setSpacing(0);
    hlayoutColorsView->setContentsMargins(2, 0, 2, 0);
    horizontalLayout_0 = new QHBoxLayout();
    horizontalLayout_0->setObjectName("horizontalLayout_0");
    horizontalLayout_0->setSpacing(0);
    horizontalLayout_0->setContentsMargins(0, 0, 0, 0);
    buttonMixColor = make_button(frameColorsView, "buttonMixColor", ":/icons/final/hires/vel-mix-color.png", true, true);
    horizontalLayout_0->addWidget(buttonMixColor);
    buttonUseColorTracing = make_button(frameColorsView, "buttonUseColorTracing",
                                        ":/icons/final/hires/vel-trace-image.png", true, true);
    horizontalLayout_0->addWidget(buttonUseColorTracing);
    hlayoutColorsView->addLayout(horizontalLayout_0);
    hlayoutColorsView->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_1 = new QHBoxLayout();
    horizontalLayout_1->setObjectName("horizontalLayout_1");
    horizontalLayout_1->setSpacing(0);
    horizontalLayout_1->setContentsMargins(0, 0, 0, 0);
    buttonColorOrder = make_button(frameColorsView, "buttonColorOrder", ":/icons/final/hires/list-order.png", true, true);
    horizontalLayout_1->addWidget(buttonColorOrder);
    buttonSaveColor = make_button(frameColorsView, "buttonSaveColor", ":/icons/final/hires/layer-add-2.png", false, true);
    horizontalLayout_1->addWidget(buttonSaveColor);
    buttonRemoveColor =
        make_button(frameColorsView, "buttonRemoveColor", ":/icons/final/hires/layer-remove-2.png", false, true);
    horizontalLayout_1->addWidget(buttonRemoveColor);
    hlayoutColorsView->addLayout(horizontalLayout_1);
    verticalLayout->addLayout(hlayoutColorsView);
    splitter->addWidget(frameColorsView);

    frameColorSets = new QWidget(splitter);
    frameColorSets->setObjectName("frameColorSets");
    frameColorSets->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    colorSetsViewLayout = new QVBoxLayout(frameColorSets);
    colorSetsViewLayout->setObjectName("colorSetsViewLayout");
    colorSetsViewLayout->setSpacing(4);
    colorSetsViewLayout->setContentsMargins(0, 0, 0, 0);
    colorSetsView = new ListViewDropSort(frameColorSets);
    colorSetsView->setObjectName("colorSetsView");
    colorSetsView->setProperty("showDropIndicator", false);
    colorSetsView->setDragDropOverwriteMode(true);
    colorSetsView->setDragDropMode(QAbstractItemView::InternalMove);
    colorSetsView->setDefaultDropAction(Qt::MoveAction);
    colorSetsView->setMovement(QListView::Snap);
    colorSetsView->setProperty("isWrapping", true);
    colorSetsView->setResizeMode(QListView::Adjust);
    colorSetsView->setLayoutMode(QListView::Batched);
    colorSetsView->setSpacing(0);
    colorSetsView->setViewMode(QListView::IconMode);
    colorSetsView->setUniformItemSizes(true);
    colorSetsView->setWordWrap(true);
    colorSetsView->setSelectionRectVisible(true);
    colorSetsViewLayout->addWidget(colorSetsView);

    horizontalLayoutVerticalWidget = new QHBoxLayout();
    horizontalLayoutVerticalWidget->setObjectName("horizontalLayoutVerticalWidget");
    horizontalLayoutVerticalWidget->setSpacing(0);
    horizontalLayoutVerticalWidget->setSizeConstraint(QLayout::SetNoConstraint);
    horizontalLayoutVerticalWidget->setContentsMargins(2, 0, 2, 0);
    horizontalLayoutVerticalWidget->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonColorSetCreate =
        make_button(frameColorSets, "buttonColorSetCreate", ":/icons/final/hires/layer-add-2.png", false, false);
    horizontalLayoutVerticalWidget->addWidget(buttonColorSetCreate);
    buttonColorSetDuplicate =
        make_button(frameColorSets, "buttonColorSetDuplicate", ":/icons/final/hires/layer-duplicate-5.png", false, false);
    horizontalLayoutVerticalWidget->addWidget(buttonColorSetDuplicate);
    buttonColorSetRemove =
        make_button(frameColorSets, "buttonColorSetRemove", ":/icons/final/hires/layer-remove-2.png", false, false);
    horizontalLayoutVerticalWidget->addWidget(buttonColorSetRemove);
    colorSetsViewLayout->addLayout(horizontalLayoutVerticalWidget);
    splitter->addWidget(frameColorSets);

    horizontalLayout->addWidget(splitter);

    retranslateUi(panel);
    QMetaObject::connectSlotsByName(panel);
}

void Ui_PanelColors::retranslateUi(QWidget* panel)
{
    panel->setWindowTitle(tr("Form"));
    buttonMixColor->setToolTip(tr("Mix Color (X)"));
    buttonUseColorTracing->setToolTip(tr("Use Color Tracing (select tracing layer first)"));
    buttonColorOrder->setToolTip(tr("Order by Hue"));
    buttonSaveColor->setToolTip(tr("Add Color"));
    buttonRemoveColor->setToolTip(tr("Remove Color"));
    buttonColorSetCreate->setToolTip(tr("Add New Color Set"));
    buttonColorSetDuplicate->setToolTip(tr("Duplicate Color Set"));
    buttonColorSetRemove->setToolTip(tr("Remove Color Set"));
}
