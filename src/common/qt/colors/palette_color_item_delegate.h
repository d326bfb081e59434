#pragma once

#include <QItemDelegate>

// Draws a swatch of the colours panel framed, optionally followed by its
// name, and places the name editor beside the swatch.
class PaletteColorItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit PaletteColorItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, QStyleOptionViewItem const& option,
                     QModelIndex const& index) override;

    // Non-zero: swatches only; zero: names beside them.
    void SetSwatchOnly(int swatchOnly) { mSwatchOnly = swatchOnly; }
    int GetSwatchOnly() const { return mSwatchOnly; }

    // Written by the owner whenever the DPI changes.
    int mSwatchWidth = -1;
    int mItemHeight = -1;
    int mNamedItemWidth = -1;

private:
    int mSwatchOnly = 1;
};
