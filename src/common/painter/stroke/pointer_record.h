#pragma once

#include <QEvent>
#include <QPointF>

#include <optional>

#include "common/painter/tools/mouse.h"
#include "debug/events_buffer.h"
#include "parameters/coord2d.h"

class QTabletEvent;

// What a record keeps of a pen event. A QTabletEvent cannot be copied: its
// copies share one private block, which each of them deletes.
struct PenSample
{
    explicit PenSample(QTabletEvent const& e);

    // The event again, made where it is used.
    QTabletEvent ToEvent() const;

    QEvent::Type type;
    QPointF pos;
    QPointF globalPos;
    int device;
    int pointerType;
    qreal pressure;
    int xTilt;
    int yTilt;
    qreal tangentialPressure;
    qreal rotation;
    int z;
    Qt::KeyboardModifiers modifiers;
    qint64 uniqueId;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
};

// One pointer input as the canvas widget hands it to the painter thread: a
// value, read there by Painter::ApplyPointerRecord. A move, press or release
// steps the painter's pointer; pen data follows the step.
struct PointerRecord
{
    // Whose run-on a pen or touch press ends (the run-on of a watercolour
    // stroke belongs to the mouse).
    enum class RunOn
    {
        KEEP,
        END_SELECTED,
        END_ACTIVE,
    };

    EventKind kind = EventKind::MOVE;
    // The canvas position.
    Coord2d<float> position{0, 0};
    // The button a release ends.
    int button = 0;
    // A press: the whole pointer state in canvas coordinates.
    std::optional<Mouse> mouse;
    // A move: when it was sampled.
    Mouse::TimePoint when{};
    std::optional<PenSample> pen;
    RunOn runOn = RunOn::KEEP;
    // A touch press: the wet planes around it are copied before it lands.
    bool touchCopy = false;
    // The pen left the tablet: its pressure goes to 0.
    bool penLifted = false;
};
