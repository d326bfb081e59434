#include "common/palettes/colors_model.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

#include "common/core/data_folder_write.h"
#include "common/core/color_qt.h"
#include "common/core/messages.h"
#include "common/core/regular_file.h"

namespace {

enum class ColorClass
{
    Grey,
    Dark,
    Bright,
    Middle,
};

ColorClass color_class(int saturation, int value)
{
    if (saturation <= 9)
        return ColorClass::Grey;
    if (value <= 9)
        return ColorClass::Dark;
    if (value >= 160)
        return ColorClass::Bright;
    return ColorClass::Middle;
}

bool grey_or_dark(ColorClass c)
{
    return c == ColorClass::Grey || c == ColorClass::Dark;
}

QVector<NamedColor> sorted_by_index(QVector<NamedColor> colors)
{
    std::stable_sort(colors.begin(), colors.end(),
                     [](NamedColor const& a, NamedColor const& b) { return a.mIndex < b.mIndex; });
    return colors;
}

} // namespace

ColorsModel::ColorsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

ColorsModel::~ColorsModel()
{
    // An unchanged list would only rewrite the file in our form (and drop the
    // lines we could not read); an empty one would erase it.
    if (mFilePath.isEmpty() || !mModified || mColors.isEmpty())
        return;
    try {
        SaveToFile(mFilePath);
    } catch (std::exception const& e) {
        try {
            show_error(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }
}

int ColorsModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : mColors.size();
}

QVariant ColorsModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mColors.size())
        return QVariant();
    NamedColor const& color = mColors.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return color.mName.isEmpty() ? color.mColor.name() : color.mName;
    case Qt::DecorationRole:
    case kSwatchRole:
    case kSwatchRole2: {
        QPixmap swatch(std::max(mSwatchSize, 1), std::max(mSwatchSize, 1));
        swatch.fill(color.mColor);
        return swatch;
    }
    case kColorRole:
        return color.mColor;
    default:
        return QVariant();
    }
}

bool ColorsModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mColors.size() || role != Qt::EditRole)
        return false;
    mColors[index.row()].mName = value.toString();
    mModified = true;
    emit dataChanged(index, index, {Qt::EditRole});
    return true;
}

Qt::ItemFlags ColorsModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (mNamesEditable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

int ColorsModel::AddColor(QColor const& color)
{
    return AddNamedColor(NamedColor(color, NextIndex(), QString()));
}

int ColorsModel::AddNamedColor(NamedColor const& color)
{
    NamedColor added = color;
    if (added.mIndex < 0)
        added.mIndex = NextIndex();
    if (mOrderMode == kStoredOrder) {
        int const found = FindColor(added.mColor);
        if (found >= 0)
            return found;
        InsertAt(0, added);
        return 0;
    }
    return AddInColorOrder(added);
}

int ColorsModel::AddInColorOrder(NamedColor const& color)
{
    int const found = FindColor(color.mColor);
    if (found >= 0)
        return found;
    int const count = mColors.size();
    for (int row = 0; row < count; ++row) {
        ColorPlace const place = CompareColors(color.mColor, mColors.at(row).mColor);
        if (place == ColorPlace::Same)
            return row;
        if (place == ColorPlace::Before) {
            InsertAt(row, color);
            return row;
        }
    }
    InsertAt(count, color);
    return count;
}

void ColorsModel::InsertAt(int row, NamedColor const& color)
{
    beginInsertRows(QModelIndex(), row, row);
    mColors.insert(row, color);
    mModified = true;
    endInsertRows();
}

void ColorsModel::RemoveRange(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
    mColors.erase(mColors.begin() + first, mColors.begin() + last + 1);
    mModified = true;
    endRemoveRows();
}

void ColorsModel::RemoveAt(int row)
{
    if (row < 0 || row >= mColors.size())
        return;
    RemoveRange(row, row);
}

NamedColor& ColorsModel::GetColor(int row)
{
    return mColors[row];
}

int ColorsModel::FindColor(QColor const& color) const
{
    for (int row = 0; row < mColors.size(); ++row) {
        if (colors_match(mColors.at(row).mColor, color))
            return row;
    }
    return -1;
}

int ColorsModel::NextIndex() const
{
    int highest = -1;
    for (NamedColor const& color : mColors)
        highest = std::max(highest, color.mIndex);
    return highest + 1;
}

void ColorsModel::Clear()
{
    if (mColors.isEmpty())
        return;
    RemoveRange(0, mColors.size() - 1);
}

void ColorsModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

void ColorsModel::SetColors(QVector<NamedColor> const& colors)
{
    mEmitColorsChanged = false;
    for (int i = colors.size() - 1; i >= 0; --i)
        AddNamedColor(colors.at(i));
    mEmitColorsChanged = true;
}

void ColorsModel::SortByColor()
{
    // A new order is no change of the file, which is kept in index order.
    bool const modified = mModified;
    QVector<NamedColor> const colors = mColors;
    Clear();
    for (NamedColor const& color : colors)
        AddInColorOrder(color);
    mOrderMode = kColorOrder;
    mModified = modified;
}

void ColorsModel::SortByIndex()
{
    bool const modified = mModified;
    QVector<NamedColor> const colors = sorted_by_index(mColors);
    Clear();
    for (NamedColor const& color : colors)
        InsertAt(0, color);
    mOrderMode = kStoredOrder;
    mModified = modified;
}

ColorsModel::ColorPlace ColorsModel::CompareColors(QColor const& a, QColor const& b)
{
    int const hueA = a.hsvHue();
    int const hueB = b.hsvHue();
    int const satA = a.hsvSaturation();
    int const satB = b.hsvSaturation();
    int const valA = a.value();
    int const valB = b.value();
    if ((hueA == hueB && satA == satB && valA == valB) || (satA == 0 && satB == 0 && valA == valB)
        || (valA == 0 && valB == 0))
        return ColorPlace::Same;

    ColorClass const classA = color_class(satA, valA);
    ColorClass const classB = color_class(satB, valB);
    bool before = false;
    if (grey_or_dark(classA))
        before = !grey_or_dark(classB) || a.lightness() < b.lightness();
    else if (classA == ColorClass::Bright && classB == ColorClass::Middle)
        before = true;
    else if (classA == classB)
        before = hueA < hueB;
    return before ? ColorPlace::Before : ColorPlace::After;
}

void ColorsModel::LoadFromFile(QString const& path, bool keepPath)
{
    if (keepPath)
        mFilePath = path;
    QFile file(path);
    if (!open_regular_file(file))
        throw std::runtime_error("Can not open file '" + path.toStdString() + "'");
    // Read up to one byte past the bound: a device or a growing file has no
    // size to trust.
    QByteArray const bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        if (keepPath)
            mFilePath.clear();
        throw std::runtime_error("The palette file '" + path.toStdString() + "' is too large (more than "
                                 + std::to_string(kMaxFileBytes / 1024) + " kB).");
    }
    Clear();
    QTextStream stream(bytes);
    int counter = 0;
    while (!stream.atEnd()) {
        NamedColor color;
        if (!color.ReadLine(stream))
            continue;
        color.mIndex = counter++;
        if (FindColor(color.mColor) < 0)
            InsertAt(0, color);
    }
    if (mOrderMode == kColorOrder)
        SortByColor();
    mModified = false;
}

void ColorsModel::SaveToFile(QString const& path)
{
    QString const refusal = folder_write_refusal(path, QFileInfo(path).absolutePath());
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Can not open file '" + path.toStdString() + "' for writing");
    {
        QTextStream stream(&file);
        for (NamedColor const& color : sorted_by_index(mColors))
            color.WriteLine(stream);
        stream.flush();
    }
    if (!file.commit())
        throw std::runtime_error("Can not open file '" + path.toStdString() + "' for writing");
    if (path == mFilePath)
        mModified = false;
}

void ColorsModel::FillRandomColors()
{
    Clear();
    std::srand(unsigned(std::time(nullptr)));
    for (int i = 0; i < 100; ++i) {
        int const r1 = std::rand();
        int const r2 = std::rand();
        int const r3 = std::rand();
        AddColor(QColor(r3 % 256, r2 % 256, r1 % 256));
    }
}
