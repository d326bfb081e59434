#pragma once

#include "common/painter/editors/snap_handler.h"

class Canvas;

// Points kept in unscaled units (a Corona field's position, a curve key)
// shown to the snapping in canvas units: times the canvas sample factor,
// read on every access.
class SampledParamCoord2dF : public SnappedObjectInterface
{
public:
    SampledParamCoord2dF(ParameterCoord2f* parameter, Canvas* canvas)
        : mpParameter(parameter)
        , mpCanvas(canvas)
    {
    }
    Coord2d<float> GetValue() override;
    // Tells the parameter's listeners when the value differs from the one
    // last told.
    void SetValue(Coord2d<float> const& value) override;

    ParameterCoord2f* mpParameter;
    Canvas* mpCanvas;
};

class SampledCoord2dF : public SnappedObjectInterface
{
public:
    SampledCoord2dF(std::shared_ptr<Coord2d<float>> point, Canvas* canvas)
        : mpPoint(std::move(point))
        , mpCanvas(canvas)
    {
    }
    Coord2d<float> GetValue() override;
    void SetValue(Coord2d<float> const& value) override;

    std::shared_ptr<Coord2d<float>> mpPoint;
    Canvas* mpCanvas;
};
