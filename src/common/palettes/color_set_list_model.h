#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

#include <map>
#include <set>

#include "common/core/list_model_drop_sort.h"
#include "common/palettes/named_color.h"

// The colour sets of the user's "Colors" folder, one row and one file each:
// a 256 x 256 PNG of the set's swatches carrying the set's name and colour
// lines in its "Name" and "Colors" text chunks. Rows can be reordered by
// drag and drop; the order of the files is kept in the settings
// ("palette"/"palettes"). GUI thread only.
class ColorSetListModel : public ListModelDropSort
{
public:
    struct Data
    {
        ColorSet mColorSet;
        // In the colours folder, with extension; empty when the set has no file.
        QString mFileName;
    };

    struct Properties
    {
        QString mNameKey = QStringLiteral("Name");
        QString mColorsKey = QStringLiteral("Colors");
        // Absolute; empty when the folder could not be made.
        QString mColorsFolder;
        QString mExtension = QStringLiteral(".png");
        QString mSettingsGroup = QStringLiteral("palette");
        QString mSettingsKey = QStringLiteral("palettes");
    };

    static constexpr int kNameRole = Qt::UserRole;
    static constexpr int kColorsRole = Qt::UserRole + 2;
    static constexpr int kColorNamesRole = Qt::UserRole + 3;
    // The side of a set file's picture.
    static constexpr int kFileImageSize = 256;
    // Larger files or pictures are not ours; they are refused before decoding.
    static constexpr long long kMaxFileBytes = 8LL << 20;
    static constexpr long long kMaxFilePixels = 2048LL * 2048;

    // Makes the colours folder when needed and loads its sets.
    explicit ColorSetListModel(QObject* parent = nullptr);
    // Writes the modified sets and remembers the order of the files.
    ~ColorSetListModel() override;

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    // Renames the set (edit role); true when it took the name and was written.
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    // Removes the sets and their files. A range that does not lie wholly
    // inside the list is refused and nothing is removed.
    bool removeRows(int row, int count, QModelIndex const& parent = QModelIndex()) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // The entry of the row's id, made empty when it has none.
    Data& GetDataAt(int row);
    // Writes the set's file and shows the set as the first row; returns 0.
    int AddColorSet(ColorSet const& colorSet);
    // The set's colours in stored order (highest index first), to be written
    // by SaveModified.
    void SetColors(QVector<NamedColor> colors, QModelIndex const& index);
    void SaveModified();
    void SetIconSize(QSize const& size) { mIconSize = size; }
    QSize GetIconSize() const { return mIconSize; }
    Properties const& GetProperties() const { return mProperties; }
    bool IsModified(int row) const;

    // The swatches drawn into a transparent picture of the size.
    static QImage DrawPreview(QVector<NamedColor> const& colors, QSize const& size);
    // A set file read: false when it is missing, refused, not a picture or
    // lacks either text.
    static bool ReadColorSetFile(QString const& path, ColorSet& colorSet);
    // The set's picture and texts written to path (replacing a file there
    // as a whole); the failure is shown.
    static bool WriteColorSetFile(QString const& path, ColorSet const& colorSet);

private:
    // The path of a file of the colours folder, or empty for a name that
    // would leave it (separators, "..", a link out of it).
    QString PathInFolder(QString const& fileName) const;
    void MakeColorsFolder();
    void LoadAll();
    // Writes the set of the row under a name derived from the set's name,
    // replacing its old file only once the new one is whole.
    bool SaveInPlace(int row);
    Data const* FindData(int row) const;

    QSize mIconSize = QSize(40, 40);
    std::map<int, Data> mData;
    Properties mProperties;
    std::set<int> mModifiedIds;
};
