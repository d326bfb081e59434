#include "common/qt/preferences/preferences_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"

PreferencesForm::PreferencesForm(QWidget* page)
    : mpPage(page)
{
    auto* const outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* const main = new QGroupBox(page);
    main->setObjectName("groupMain");
    mpMain = main;
    mpMainLayout = new QVBoxLayout(main);
    outer->addWidget(main);
}

QVBoxLayout* PreferencesForm::AddGroup(QString const& title, char const* objectName)
{
    if (mGroups++ > 0) {
        auto* const line = new QFrame(mpMain);
        line->setObjectName(mGroups == 2 ? QString("line") : QString("line_%1").arg(mGroups - 1));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        mpMainLayout->addWidget(line);
    }
    auto* const group = new QGroupBox(title, mpMain);
    if (objectName)
        group->setObjectName(objectName);
    auto* const layout = new QVBoxLayout(group);
    mpMainLayout->addWidget(group);
    return layout;
}

QCheckBox* PreferencesForm::AddCheckBox(QVBoxLayout* group, char const* objectName, QString const& text)
{
    auto* const box = new QCheckBox(text, mpPage);
    box->setObjectName(objectName);
    box->setFocusPolicy(Qt::ClickFocus);
    group->addWidget(box);
    return box;
}

QHBoxLayout* PreferencesForm::AddRow(QVBoxLayout* group, QString const& label)
{
    auto* const row = new QHBoxLayout;
    auto* const text = new QLabel(label, mpPage);
    text->setMinimumWidth(60);
    row->addWidget(text);
    group->addLayout(row);
    return row;
}

QSlider* PreferencesForm::AddSlider(QHBoxLayout* row, char const* objectName, int minimum, int maximum)
{
    auto* const slider = new QSliderClickNGo(Qt::Horizontal, mpPage);
    slider->setObjectName(objectName);
    slider->setRange(minimum, maximum);
    slider->setPageStep(1);
    slider->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(slider, 1);
    return slider;
}

Spinbox* PreferencesForm::AddSpinbox(QHBoxLayout* row, char const* objectName, int minimum, int maximum)
{
    auto* const spin = new Spinbox(mpPage);
    spin->setObjectName(objectName);
    spin->setRange(minimum, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setFixedSize(36, 22);
    spin->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(spin);
    return spin;
}

void PreferencesForm::Finish()
{
    mpMainLayout->addStretch(1);
    // At least 415 wide, and wider where a text needs it: a fixed minimum
    // cut the longer check boxes.
    mpMainLayout->addItem(new QSpacerItem(415, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}
