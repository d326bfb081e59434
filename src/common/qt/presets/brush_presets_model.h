#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QString>

#include <vector>

class BrushPreset;

// The brush presets stored as PNG files in one folder, listed by display
// name in sorted order. Every row remembers the file it came from or was
// saved to: removing a row deletes that file and no other.
class BrushPresetsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The name a preset without one is stored under.
    static QString DefaultName() { return QStringLiteral("Brush"); }

    BrushPresetsModel(QDir const& dir, QObject* parent);
    ~BrushPresetsModel() override;

    // Lists the folder's "*.png" presets; files without a preset are passed over.
    void Load();

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    // Display: the name; decoration: the icon fitted into 58 x 58; the two
    // first user roles: the icon as stored.
    QVariant data(QModelIndex const& index, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // The first row of that exact name, or -1.
    int FindRowByName(QString const& name) const;
    // Where a name not in the list goes: before the first name it sorts before.
    int GetSortedRow(QString const& name) const;
    // For a name the list has at row: "<name> NN" with the smallest number
    // from 2 that neither the list nor the folder holds, and row moved to
    // right after the copy numbered one less (after the name itself for 2).
    // The name is taken as plain text.
    QString MakeUniqueName(QString const& name, int& row) const;
    // Inserts a copy under a unique name and, with save, writes its file
    // first: a failed save inserts nothing and throws std::runtime_error.
    // The name is made fit for a file of the folder (no separators,
    // reserved or control characters, no leading dots; "Brush" when
    // nothing is left). Returns the inserted copy; row gets its row.
    BrushPreset* AddPreset(BrushPreset const& preset, bool save, int* row);
    // Deletes the row's own file, then the row; a file that cannot be
    // removed leaves the row.
    void RemovePreset(int row);

    BrushPreset* GetPreset(int row) const;
    // The file of the row; empty for one never stored.
    QString GetFilePath(int row) const;
    QDir const& GetDir() const { return mDir; }

    // A name typed or taken from a file or address, made fit to be the
    // folder's file stem.
    static QString SanitizeName(QString const& name);

    void PainterInitializationFinished() {}

private:
    bool NameTaken(QString const& name) const;
    QString PathFor(QString const& name) const;

    QDir mDir;
    std::vector<BrushPreset*> mPresets;
    std::vector<QString> mFiles;
};
