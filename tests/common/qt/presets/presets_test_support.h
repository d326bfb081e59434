#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "common/painter/tools/brush_tindra.h"
#include "fileformats/brush_preset.h"

// A preset of a fresh Tindra brush with a small icon of the colour.
inline BrushPreset make_preset(QString const& name, QColor colour = QColor(20, 40, 60))
{
    BrushTindra brush;
    ColorA<unsigned char> const c(colour.blue(), colour.green(), colour.red(), 255);
    BrushPreset preset;
    preset.SetFromBrush(&brush, &c, nullptr, true);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(colour);
    preset.mIcon = QPixmap::fromImage(icon);
    preset.mName = name;
    return preset;
}

// A "Brushes" folder inside a folder of its own, so that escapes show.
struct PresetsFolder
{
    QTemporaryDir root;
    QString Brushes() const { return root.path() + "/data/Brushes"; }
    PresetsFolder() { QDir().mkpath(Brushes()); }

    void Store(QString const& fileName, QColor colour = QColor(20, 40, 60))
    {
        BrushPreset preset = make_preset("x", colour);
        preset.SaveToFile(Brushes() + "/" + fileName);
    }
    QStringList Files() const { return QDir(Brushes()).entryList(QDir::Files | QDir::Hidden); }
    // Every file under the root, relative to it.
    QStringList AllFiles() const
    {
        QStringList files;
        QDir const dir(root.path());
        std::function<void(QString const&)> walk = [&](QString const& path) {
            for (QFileInfo const& info : QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden
                                                                  | QDir::NoDotAndDotDot)) {
                if (info.isDir())
                    walk(info.filePath());
                else
                    files << dir.relativeFilePath(info.filePath());
            }
        };
        walk(root.path());
        files.sort();
        return files;
    }
};
