#pragma once

#include <QCoreApplication>

class ColorsView;
class ListViewDropSort;
class QHBoxLayout;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class QWidget;

// The widgets of the colour-set panel, built into a given widget: the recent
// colours, the current set's swatches with their button row above the list
// of colour sets with its own buttons. The object names are what the style
// sheet and the panel's by-name slots refer to.
class Ui_PanelColors
{
    Q_DECLARE_TR_FUNCTIONS(PanelColors)

public:
    // Builds the widgets into panel, then connects panel's on_<object>_<signal>
    // slots by name.
    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);

    QHBoxLayout* horizontalLayout = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* frameColorsView = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    ColorsView* colorsViewRecent = nullptr;
    ColorsView* colorsView = nullptr;
    QHBoxLayout* hlayoutColorsView = nullptr;
    QHBoxLayout* horizontalLayout_0 = nullptr;
    QPushButton* buttonMixColor = nullptr;
    QPushButton* buttonUseColorTracing = nullptr;
    QHBoxLayout* horizontalLayout_1 = nullptr;
    QPushButton* buttonColorOrder = nullptr;
    QPushButton* buttonSaveColor = nullptr;
    QPushButton* buttonRemoveColor = nullptr;
    QWidget* frameColorSets = nullptr;
    QVBoxLayout* colorSetsViewLayout = nullptr;
    ListViewDropSort* colorSetsView = nullptr;
    QHBoxLayout* horizontalLayoutVerticalWidget = nullptr;
    QPushButton* buttonColorSetCreate = nullptr;
    QPushButton* buttonColorSetDuplicate = nullptr;
    QPushButton* buttonColorSetRemove = nullptr;
};
