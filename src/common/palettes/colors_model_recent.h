#pragma once

#include "common/palettes/colors_model.h"

// The most recently used colours, newest first, each once.
class ColorsModelRecent : public ColorsModel
{
    Q_OBJECT
public:
    static constexpr int kMaxColors = 200;

    explicit ColorsModelRecent(QObject* parent = nullptr);

    // Moves a colour already listed to the top, without its old name; the
    // oldest colours beyond kMaxColors are dropped. Returns 0.
    int AddColor(QColor const& color) override;
};
