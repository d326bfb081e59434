#pragma once

class PainterQtInterface;
class PaintingThread;

// Hands a repaint thread's reports (start, end and progress of its passes)
// on as the painter's signals of the same names, which the window listens
// to. Queued to the painter's listeners like every painter signal.
void forward_repaint_reports(PaintingThread* thread, PainterQtInterface* painter);
