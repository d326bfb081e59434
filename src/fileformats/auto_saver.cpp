#include "fileformats/auto_saver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <exception>

#include "common/core/data_folder_write.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/tools/painter_interface.h"
#include "common/core/paths.h"
#include "fileformats/file_format_aquarelle.h"
#include "parameters/painter_pause_guard.h"

AutoSaver& AutoSaver::GetInstance()
{
    static AutoSaver instance;
    return instance;
}

AutoSaver::~AutoSaver() { Remove(); }

QString AutoSaver::GetFolder() const { return get_data_location() + "/AutoSave"; }

QString AutoSaver::GetFilePath() const { return GetFolder() + "/AutoSave." + FileFormatAquarelle::GetExtension(); }

void AutoSaver::Save()
{
    if (!mpPainter)
        return;
    PainterPauseGuard pause(mpPainter);
    try {
        QDir().mkpath(GetFolder());
        if (!folder_write_allowed(GetFilePath(), GetFolder()))
            return;
        QImage* scratch = mSaveImage ? mSaveImage() : nullptr;
        QImage own;
        if (!scratch) {
            Canvas* const canvas = mpPainter->GetCanvas();
            if (canvas)
                own = QImage(canvas->GetWidth(), canvas->GetHeight(), QImage::Format_ARGB32);
            scratch = &own;
        }
        FileFormatAquarelle(mpPainter).Save(GetFilePath(), scratch);
    } catch (std::exception const&) {
        // The resize goes on without a copy.
    }
}

bool AutoSaver::Exists() const { return QFileInfo::exists(GetFilePath()); }

void AutoSaver::Remove()
{
    QFile::remove(GetFilePath());
    QDir().rmdir(GetFolder());
}
