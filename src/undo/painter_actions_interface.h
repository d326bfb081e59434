#pragma once

class Actions;

// What undo code needs of the painter: its undo stack. The painter's
// interface derives from it.
class PainterActionsInterface
{
public:
    virtual ~PainterActionsInterface();

    // The painter's undo stack, owned by the painter; null before its core
    // is set up.
    virtual Actions* GetActions() = 0;
};
