#include "common/palettes/colors_model_recent.h"

#include "common/core/color_qt.h"

ColorsModelRecent::ColorsModelRecent(QObject* parent)
    : ColorsModel(parent)
{
    mOrderMode = kStoredOrder;
}

int ColorsModelRecent::AddColor(QColor const& color)
{
    for (int row = mColors.size() - 1; row >= 0; --row) {
        if (colors_match(mColors.at(row).mColor, color))
            ColorsModel::RemoveAt(row);
    }
    int const row = ColorsModel::AddColor(color);
    if (mColors.size() > kMaxColors)
        RemoveRange(kMaxColors, mColors.size() - 1);
    return row;
}
