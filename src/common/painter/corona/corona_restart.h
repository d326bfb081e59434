#pragma once

class PainterQtInterface;

// Painter thread: the Corona brush re-simulates the current picture after
// an edit of the fields or their curves (its run flags cleared, the first
// Corona layer marked for a redraw).
void restart_corona_render(PainterQtInterface* painter);
