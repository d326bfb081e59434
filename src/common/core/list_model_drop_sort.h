#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <vector>

// A list model whose rows the user reorders by drag and drop. It keeps the
// display order as item ids (subclasses keep the item data keyed by id),
// exports dragged rows as row numbers and reorders the ids on a drop. It also
// holds the file-name helpers of the item folders.
class ListModelDropSort : public QAbstractListModel
{
    Q_OBJECT

public:
    // Subclasses answer data for this role with the row's id.
    static constexpr int GetIdRole = Qt::UserRole + 10;

    explicit ListModelDropSort(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;
    bool canDropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                         QModelIndex const& parent) const override;
    // The dragged rows go before row. Rows outside the list are dropped and
    // repeats counted once, since the payload may come from anywhere; a drop
    // left with no row changes nothing and fails.
    bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                      QModelIndex const& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // The row must lie in 0 .. count - 1.
    int GetIdAt(int row) const;
    int GetCount() const;

    // "Color_palette" when nothing is left of the name.
    static QString SanitizeFileName(QString const& name);
    // A free file name in the folder: the sanitised name cut to 240
    // characters, numbered " (n)" from 2 when taken (case ignored); empty
    // when the folder does not exist. The file named replacing (one the new
    // file is to replace) counts as free.
    static QString GetUniqueFileName(QString const& name, QString const& extension, QString const& folder,
                                     QString const& replacing = QString());
    // The present names that are none of the saved ones, then the saved ones.
    static QStringList GetMissingFiles(QStringList const& saved, QStringList const& present, QString const& folder);
    // The same picture for a normal and a selected row.
    static QIcon CreateIcon(QPixmap const& pixmap);

protected:
    int AppendNewId();
    int PrependNewId();
    void RemoveIds(int row, int count);

    QString mMimeType;

private:
    std::vector<int> mIds;
    int mLastId;
};
