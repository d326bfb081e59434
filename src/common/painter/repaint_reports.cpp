#include "common/painter/repaint_reports.h"

#include "common/painter/corona_painting_thread.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/painting_thread.h"

void forward_repaint_reports(PaintingThread* thread, PainterQtInterface* painter)
{
    if (!thread || !painter)
        return;
    QObject::connect(thread, &PaintingThread::RepaintStarted, painter, &PainterQtInterface::RepaintStarted,
                     Qt::DirectConnection);
    QObject::connect(thread, &PaintingThread::RepaintFinished, painter, &PainterQtInterface::RepaintFinished,
                     Qt::DirectConnection);
    QObject::connect(thread, qOverload<int, int, int, bool>(&PaintingThread::Progress), painter,
                     qOverload<int, int, int, bool>(&PainterQtInterface::Progress), Qt::DirectConnection);
    if (auto* const corona = dynamic_cast<CoronaPaintingThread*>(thread))
        QObject::connect(corona, qOverload<int>(&CoronaPaintingThread::Progress), painter,
                         qOverload<int>(&PainterQtInterface::Progress), Qt::DirectConnection);
}
