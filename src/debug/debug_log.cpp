#include "debug/debug_log.h"

#include "debug/dbg.h"

#include <QMutex>
#include <QMutexLocker>

#include <iostream>

void debug_log_line(char const* file, int line, QString const& text)
{
    static QMutex mutex;
    QString out = "[" + Dbg::GetElapsedTimeString() + "]";
    if (!Dbg::IsDestroyed() && Dbg::GetInstance().ThreadNumbersEnabled())
        out += QString("thr#%1").arg(Dbg::GetLocalThreadId());
    out += QString("%1:%2> ").arg(QString::fromUtf8(file)).arg(line, 5);
    out += text;
    QMutexLocker lock(&mutex);
    std::cerr << out.toUtf8().constData() << std::endl;
}
