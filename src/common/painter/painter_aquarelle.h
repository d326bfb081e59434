#pragma once

#include "common/painter/painter.h"

// The one concrete painter: its brush step lets the current brush paint,
// steps the fluid and composites the layers.
class PainterAquarelle : public Painter
{
    Q_OBJECT

public:
    explicit PainterAquarelle(QObject* parent = nullptr);

    void UpdateBrushStep() override;

private:
    // Backs the fluid engine's planes while no stroke needs the pass.
    void BringPlanesInWhileIdle();
};
