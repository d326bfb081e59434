#pragma once

#include <QPushButton>
#include <QString>

#include <vector>

class QMimeData;

// A push button onto which layer rows dragged from the layers list can be
// dropped; it reports the rows, and its receiver applies the button to them.
// Only drags started in this program are taken: the rows are positions in
// this program's own stack.
class LayerDropButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LayerDropButton(QWidget* parent = nullptr);

    // The rows of a row-list payload in their order; empty without one.
    static std::vector<int> ReadRows(QMimeData const* data);

signals:
    void LayersDropped(std::vector<int> rows);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool Accepts(QDropEvent const* event) const;

    QString mMimeType;
};
