#pragma once

#include <QString>

class QCheckBox;
class QHBoxLayout;
class QSlider;
class QVBoxLayout;
class QWidget;
class Spinbox;

// Lays out a preferences page the way all of them look: inside an untitled
// outer group, titled groups one below the other with sunken lines between
// them; rows of a label, a slider and a spin box. Sizes are for 72 DPI.
class PreferencesForm
{
public:
    explicit PreferencesForm(QWidget* page);

    // A new titled group below the others.
    QVBoxLayout* AddGroup(QString const& title, char const* objectName = nullptr);
    QCheckBox* AddCheckBox(QVBoxLayout* group, char const* objectName, QString const& text);
    // A row starting with a label at least 60 wide.
    QHBoxLayout* AddRow(QVBoxLayout* group, QString const& label);
    QSlider* AddSlider(QHBoxLayout* row, char const* objectName, int minimum, int maximum);
    // Fixed at 36 x 22, without arrow buttons.
    Spinbox* AddSpinbox(QHBoxLayout* row, char const* objectName, int minimum, int maximum);
    // Closes the outer group; the page's width follows.
    void Finish();

private:
    QWidget* mpPage;
    QWidget* mpMain;
    QVBoxLayout* mpMainLayout;
    int mGroups = 0;
};
