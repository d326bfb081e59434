#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

// A dock's title bar: the title, a checkable "collapse-button" that folds the
// dock's content away, and a "menu-button" opening a menu to which panels add
// their actions.
class TitlebarWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TitlebarWidget(QWidget* parent = nullptr);

    void SetTitle(QString const& title);
    QString GetTitle() const;
    // The margins of the bar's layout.
    void SetContentsMargins(int left, int top, int right, int bottom);

    QToolButton* GetCollapseButton() const { return mpCollapseButton; }
    QToolButton* GetMenuButton() const { return mpMenuButton; }
    QMenu* GetMenu() const { return mpMenu; }

private:
    QHBoxLayout* mpLayout;
    QLabel* mpTitle;
    QToolButton* mpCollapseButton;
    QToolButton* mpMenuButton;
    QMenu* mpMenu;
};
