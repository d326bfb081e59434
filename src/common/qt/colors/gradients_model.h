#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class Gradient;

// The saved gradients: one PNG per gradient in a folder, its picture a
// preview and its "Comment" text the gradient's string. Rows keep file-name
// order; each remembers the file it came from or was saved to.
class GradientsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The highest number a saved gradient's file name takes ("%05d.png").
    static constexpr int kMaxFileNumber = 99999;

    GradientsModel(QDir const& dir, QObject* parent = nullptr);
    ~GradientsModel() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    // A fresh preview at the pixmap size, for the decoration role (as an icon)
    // and the first two user roles (as a pixmap).
    QVariant data(QModelIndex const& index, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // The row's gradient, still owned by the model.
    Gradient* GetGradient(int row) const;
    // The name of the row's file in the folder; empty for a row never saved.
    QString GetFileName(int row) const;
    void SetPixmapSize(QSize const& size);

    // Appends a copy as the last row. With save, first writes its file under
    // the next free number and adds the row only once the file is complete;
    // a failure throws std::runtime_error with a message for the user and
    // adds nothing.
    Gradient* AddGradient(Gradient const& gradient, bool save);
    // Removes the row and deletes exactly the file it came from.
    void RemoveGradient(int row);
    // The largest number among the numbered files plus one, as "%05d.png";
    // empty when the largest is already kMaxFileNumber.
    QString GetNewFileName();

private:
    struct Row
    {
        std::unique_ptr<Gradient> gradient;
        QString fileName;
    };

    void LoadGradients();
    Gradient* Append(Gradient const& gradient, QString const& fileName);
    // Writes the preview with the gradient's text through a temporary file
    // renamed over path; throws on failure.
    void WriteFile(Gradient const& gradient, QString const& path) const;

    QDir mDir;
    std::vector<Row> mGradients;
    QSize mPixmapSize{10, 10};
};
