#include "common/palettes/colors_model_palette.h"

ColorsModelPalette::ColorsModelPalette(QObject* parent)
    : ColorsModel(parent)
{
    mEmitColorsChanged = true;
}

int ColorsModelPalette::AddNamedColor(NamedColor const& color)
{
    int const found = FindColor(color.mColor);
    if (found >= 0)
        return found;
    int const row = ColorsModel::AddNamedColor(color);
    if (mEmitColorsChanged)
        emit ColorsChanged();
    return row;
}

void ColorsModelPalette::RemoveAt(int row)
{
    ColorsModel::RemoveAt(row);
    if (mEmitColorsChanged)
        emit ColorsChanged();
}
