#include "common/qt/toolkit/titlebar_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

TitlebarWidget::TitlebarWidget(QWidget* parent)
    : QWidget(parent)
    , mpLayout(new QHBoxLayout(this))
    , mpTitle(new QLabel(this))
    , mpCollapseButton(new QToolButton(this))
    , mpMenuButton(new QToolButton(this))
    , mpMenu(new QMenu(this))
{
    setObjectName("titlebar");
    mpTitle->setObjectName("title");
    mpCollapseButton->setObjectName("collapse-button");
    mpCollapseButton->setCheckable(true);
    mpCollapseButton->setArrowType(Qt::DownArrow);
    connect(mpCollapseButton, &QToolButton::toggled, this,
            [this](bool collapsed) { mpCollapseButton->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow); });
    mpMenuButton->setObjectName("menu-button");
    mpMenuButton->setMenu(mpMenu);
    mpMenuButton->setPopupMode(QToolButton::InstantPopup);

    mpLayout->addWidget(mpCollapseButton);
    mpLayout->addWidget(mpTitle, 1);
    mpLayout->addWidget(mpMenuButton);
}

void TitlebarWidget::SetTitle(QString const& title)
{
    mpTitle->setText(title);
    update();
}

QString TitlebarWidget::GetTitle() const
{
    return mpTitle->text();
}

void TitlebarWidget::SetContentsMargins(int left, int top, int right, int bottom)
{
    mpLayout->setContentsMargins(left, top, right, bottom);
}
