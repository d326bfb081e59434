#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QVector>

#include "common/palettes/named_color.h"

// The list model behind every swatch view: one NamedColor per row, served as
// its name, a filled swatch and its QColor. The list is kept in colour order
// (greys and dark colours by lightness, then bright, then middle colours by
// hue) or in stored order (highest index first), and reads and writes
// palette text files, one NamedColor line per colour in rising index order.
class ColorsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // mOrderMode
    static constexpr int kColorOrder = 0;
    static constexpr int kStoredOrder = 1;
    // Data roles: the swatch pixmap is also served for these two, the colour for the third.
    static constexpr int kSwatchRole = Qt::UserRole;
    static constexpr int kSwatchRole2 = Qt::UserRole + 1;
    static constexpr int kColorRole = Qt::UserRole + 2;
    // The largest palette text file read: a few hundred colours take a few
    // kilobytes, and adding a colour compares it with every one listed.
    static constexpr qint64 kMaxFileBytes = 16 * 1024;

    // Where a new colour stands against a listed one in colour order.
    enum class ColorPlace
    {
        Same,
        Before,
        After,
    };

    explicit ColorsModel(QObject* parent = nullptr);
    // Writes the colours back to the remembered file, but only when they
    // changed since it was read and the list is not empty; a failure is
    // shown, never thrown.
    ~ColorsModel() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // The row where the colour now stands; a colour already listed (alpha
    // aside) is not added again.
    virtual int AddColor(QColor const& color);
    virtual int AddNamedColor(NamedColor const& color);
    // A row outside the list is ignored.
    virtual void RemoveAt(int row);

    // The row must exist.
    NamedColor& GetColor(int row);
    QVector<NamedColor> const& GetColors() const { return mColors; }
    // The first row whose colour matches (alpha not compared), or -1.
    int FindColor(QColor const& color) const;
    // One more than the highest index; 0 for an empty list.
    int NextIndex() const;
    void Clear();
    void Refresh();
    // Adds the colours from the last to the first without telling each
    // change; the caller clears the model first.
    void SetColors(QVector<NamedColor> const& colors);
    void SortByIndex();
    void SortByColor();

    // Replaces the colours by the file's; with keepPath the file is
    // remembered for the write-back, also when it cannot be opened. Throws
    // std::runtime_error when the file cannot be opened or is larger than
    // kMaxFileBytes (the colours stay; a file too large is not remembered,
    // so that the write-back cannot replace it).
    void LoadFromFile(QString const& path, bool keepPath);
    // Replaces the file as a whole (a failed write leaves the old one).
    // Throws std::runtime_error on failure.
    void SaveToFile(QString const& path);
    // 100 random opaque colours in place of the list.
    void FillRandomColors();

    int GetOrderMode() const { return mOrderMode; }
    int GetSwatchSize() const { return mSwatchSize; }
    void SetSwatchSize(int size) { mSwatchSize = size; }
    bool GetNamesEditable() const { return mNamesEditable; }
    void SetNamesEditable(bool editable) { mNamesEditable = editable; }
    QString const& GetFilePath() const { return mFilePath; }
    // Whether the colours differ from what the remembered file was last read or written with.
    bool IsModified() const { return mModified; }

    // How the new colour a goes against the listed colour b in colour order.
    static ColorPlace CompareColors(QColor const& a, QColor const& b);

protected:
    void InsertAt(int row, NamedColor const& color);
    // The colour-order add, whatever mOrderMode says.
    int AddInColorOrder(NamedColor const& color);
    void RemoveRange(int first, int last);

    QVector<NamedColor> mColors;
    QString mFilePath;
    int mSwatchSize = 14;
    int mOrderMode = kColorOrder;
    bool mNamesEditable = false;
    bool mEmitColorsChanged = false;

private:
    bool mModified = false;
};
