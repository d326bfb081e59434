#pragma once

#include <QListView>
#include <QPoint>

#include <memory>

#include "common/palettes/named_color.h"

class ColorsModel;
class QMimeData;
class StyleNoFocusRect;

// A grid of colour swatches: a click picks one, a drag takes its colour to
// any colour target, and a colour dropped from elsewhere joins the model.
class ColorsView : public QListView
{
    Q_OBJECT
public:
    explicit ColorsView(QWidget* parent = nullptr);
    ~ColorsView() override;

    void SetColorsModel(ColorsModel* model);
    ColorsModel* GetColorsModel() const { return mpColorsModel; }
    // The row must exist.
    NamedColor GetColor(int row) const;
    bool HasSelection() const;
    // The first selected row, or -1.
    int GetSelectedRow() const;
    // The vertical scroll bar stays off while the last swatch is wholly visible.
    void UpdateScrollBar();
    // What drag enter and drop both ask: a colour from another source than
    // this view, while drops are taken.
    bool CanTakeDrop(QMimeData const* data, QObject const* source) const;

    // Re-evaluate the scroll bar on every resize.
    bool mAutoScrollBar = true;
    // Refuse dropped colours (the recent colours take none).
    bool mDropsDisabled = false;

signals:
    // The left button went down and up on the same swatch.
    void SelectionChanged(int row);
    void CurrentIndexChanged(QModelIndex const& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    // Without it the list view would judge a colour drag by the model's own
    // drag formats and never let it drop.
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

private:
    void StartColorDrag();

    ColorsModel* mpColorsModel = nullptr; // not owned
    std::unique_ptr<StyleNoFocusRect> mpStyle;
    QPoint mPressPos;
};
