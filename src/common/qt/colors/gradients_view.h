#pragma once

#include <QListView>
#include <QPixmap>
#include <QPoint>

#include <memory>

class GradientsModel;
class StyleNoFocusRect;

// The strip of saved gradients: small previews without focus frames; tells
// which row the user clicked.
class GradientsView : public QListView
{
    Q_OBJECT
public:
    explicit GradientsView(QWidget* parent = nullptr);
    ~GradientsView() override;

    // Sets the model and hands it the view's icon size for its previews.
    void SetModel(GradientsModel* model);
    // The row's preview at the model's size; null without a model.
    QPixmap GetItemPixmap(QModelIndex const& index) const;
    // The first selected row, or -1.
    int GetSelectedRow() const;
    // The vertical scroll bar stays off while the last item fits in the view.
    void UpdateScrollBar();

signals:
    // A press and a release of the left button on the same row.
    void SelectionChanged(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GradientsModel* mModel = nullptr; // not owned
    std::unique_ptr<StyleNoFocusRect> mStyle;
    QPoint mPressPos;
};
