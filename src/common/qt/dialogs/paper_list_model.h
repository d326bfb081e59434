#pragma once

#include <QFileInfo>
#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include "common/core/list_model_drop_sort.h"

// The paper textures of the user's "Papers" folder, one row per PNG file, in
// the order the user arranges by drag and drop (stored in the settings).
// Renaming a row renames its file, removing a row deletes its file, adding
// copies a picture into the folder; a file operation that fails leaves the
// row as it was and tells the user why (also kept in GetLastError). GUI thread.
class PaperListModel : public ListModelDropSort
{
    Q_OBJECT
public:
    struct Data
    {
        QPixmap pixmap;
        QString name;
        QString path;
    };
    struct Properties
    {
        QString extension;
        QString folder;
        QString settingsGroup;
        QString settingsKey;
    };

    explicit PaperListModel(QObject* parent = nullptr);

    void SetIconSize(QSize const& size) { mIconSize = size; }
    void Reload();
    // Only after a reload that found the folder: otherwise the stored order
    // is all there is of it.
    void SaveOrder();
    // The new row (0), or -1 when nothing was added (see GetLastError).
    int AddTexture(QString const& path);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    bool removeRows(int first, int count, QModelIndex const& parent = QModelIndex()) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // Why the last add, rename or removal failed; empty after a success.
    QString GetLastError() const { return mLastError; }
    QString GetPapersFolder() const { return mProperties.folder; }

private:
    Data& GetDataAt(int row);
    Data FindData(int row, Data const& fallback) const;
    static Data LoadPaper(QFileInfo const& file, QSize const& iconSize);
    void LoadFolder(QString const& folder, QStringList const& order, QSize const& iconSize);
    QStringList ReadOrder() const;

    QMap<int, Data> mData;
    Properties mProperties;
    QSize mIconSize{-1, -1};
    bool mLoaded = false;
    QString mLastError;
};
