#pragma once

#include "common/palettes/colors_model.h"

// The colours of the selected colour set: every colour added or removed is
// told with ColorsChanged, so that the owner can store the list back.
class ColorsModelPalette : public ColorsModel
{
    Q_OBJECT
public:
    explicit ColorsModelPalette(QObject* parent = nullptr);

    int AddNamedColor(NamedColor const& color) override;
    void RemoveAt(int row) override;

signals:
    void ColorsChanged();
};
