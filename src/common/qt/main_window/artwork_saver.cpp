#include "common/qt/main_window/artwork_saver.h"

#include <QFileDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <new>
#include <stdexcept>

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/painter.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "common/core/messages.h"
#include "fileformats/auto_saver.h"
#include "fileformats/file_format_aquarelle.h"
#include "parameters/scoped_guard.h"
#include "settings/settings.h"

using artwork_file_names::SuffixOf;

namespace {

// The window's texts share its translation context.
QString tr_main(char const* text) { return QCoreApplication::translate("MainWindow", text); }

} // namespace


void write_picture_file(QImage const& picture, QString const& path, QByteArray const& format, int quality,
                        std::function<bool(QString const&)> const& beforeReplace)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QImageWriter writer(&file, format);
    if (format == "jpg" || format == "jpeg")
        writer.setQuality(quality);
    if (!writer.write(picture)) {
        file.cancelWriting();
        throw std::runtime_error(writer.errorString().toStdString());
    }
    if (beforeReplace && !beforeReplace(path)) {
        file.cancelWriting();
        throw std::runtime_error("");
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

int dots_per_meter(float dpi)
{
    return int(float(double(dpi) * 39.37007874015748));
}

ArtworkSaver::ArtworkSaver(Painter* painter, ArtworkFileNames* names, QObject* parent)
    : QObject(parent)
    , mpPainter(painter)
    , mpNames(names)
{
    if (QFileDialog* const dialog = names ? names->GetSaveAsDialog() : nullptr) {
        connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
            SaveDialogAccepted(dialog, "open_save_file_path", mPendingOnSaved);
        });
    }
}

bool ArtworkSaver::IsLosslessFormat(QString const& suffix) const
{
    LayerManager* const layers = mpPainter->GetLayerManager();
    Canvas* const canvas = mpPainter->GetCanvas();
    Layer* const current = layers ? layers->GetCurrentLayer() : nullptr;
    return artwork_file_names::IsLosslessFormat(suffix, layers ? layers->GetLayersCount() : 0,
                                                canvas ? canvas->mBorder : 0,
                                                current ? int(current->GetType()) : -1);
}

void ArtworkSaver::StopPlayback()
{
    if (mStopPlayback)
        mStopPlayback();
}

void ArtworkSaver::SaveFile() { SaveFile(std::function<void()>()); }

void ArtworkSaver::SaveFile(std::function<void()> onSaved) { SaveFileOrAsk(std::move(onSaved), false); }

void ArtworkSaver::SaveFileIterative() { SaveFileIterative(std::function<void()>()); }

void ArtworkSaver::SaveFileIterative(std::function<void()> onSaved) { SaveFileOrAsk(std::move(onSaved), true); }

void ArtworkSaver::SaveFileAs() { SaveFileAs(std::function<void()>()); }

void ArtworkSaver::SaveFileOrAsk(std::function<void()> onSaved, bool iterative)
{
    StopPlayback();
    QString const current = mpNames ? mpNames->GetCurrentFilename() : QString();
    LayerManager* const layers = mpPainter->GetLayerManager();
    if (current.isEmpty() || (!IsLosslessFormat(SuffixOf(current)) && layers && layers->GetLayersCount() > 1)) {
        SaveFileAs(std::move(onSaved));
        return;
    }
    SaveFile(current, std::move(onSaved), iterative);
}

void ArtworkSaver::SaveFileAs(std::function<void()> onSaved)
{
    // No pause: it would wait for the painter's running work (a run of undo
    // steps on a big wet sheet takes seconds) before the dialog could show,
    // and the save itself is queued to the painter behind that work anyway.
    StopPlayback();
    mPendingOnSaved = std::move(onSaved);
    if (QFileDialog* const dialog = mpNames ? mpNames->GetSaveAsDialog() : nullptr)
        dialog->exec();
}

void ArtworkSaver::SaveDialogAccepted(QFileDialog* dialog, QString const& folderKey, std::function<void()> onSaved)
{
    QStringList const files = dialog->selectedFiles();
    if (files.isEmpty())
        return;
    QString name = files.first();
    bool const typedSuffix = !QFileInfo(name).suffix().isEmpty();
    if (!typedSuffix) {
        QString const suffix = artwork_file_names::SuffixFromNameFilter(dialog->selectedNameFilter());
        if (!suffix.isEmpty())
            name += "." + suffix;
    }
    {
        Settings settings;
        settings.setValue(folderKey, QFileInfo(name).absolutePath());
    }
    if (mpNames) {
        mpNames->SetDialogDirsFromSettings();
        if (dialog == mpNames->GetExportDialog() && typedSuffix)
            mpNames->SetLastExportSuffix(QFileInfo(files.first()).suffix());
    }
    SaveFile(name, std::move(onSaved), false);
}

void ArtworkSaver::SaveFile(QString const& name, std::function<void()> onSaved, bool iterative)
{
    // Queued without a pause, which would hold the window still until the
    // painter's running work ends; the save runs between two passes.
    QPointer<ArtworkSaver> self(this);
    mpPainter->Exec([self, name, onSaved, iterative] {
        if (self)
            self->SaveFile_Process(name, onSaved, iterative);
    }, "");
}

void ArtworkSaver::SaveFile_Process(QString name, std::function<void()> onSaved, bool iterative)
{
    emit ProcessingStart(tr_main("Saving..."), tr_main("Saving the artwork..."), tr_main("Artwork saved."));
    // The end is announced once, on every way out.
    bool ended = false;
    ScopedGuard endGuard([this, &ended] {
        if (!ended)
            emit ProcessingEnd();
    });
    bool saved = false;
    try {
        mpPainter->FlushDataToLayer();
        if (iterative)
            name = artwork_file_names::MakeIterativeFileName(name);
        QString const suffix = SuffixOf(name);
        auto const write = [&] {
            if (suffix == FileFormatAquarelle::GetExtension()) {
                QImage* const picture = mpPainter->GetQImageSaveWithSafeBoundary();
                if (!picture || picture->isNull())
                    throw std::bad_alloc();
                FileFormatAquarelle(mpPainter).Save(name, picture);
                mpPainter->SetIsSaved(true);
                mpPainter->SetIsSavedInArtworkFormat(true);
                // The file holds everything the safety copy did. A picture does
                // not, so the copy stays until the artwork is saved whole.
                AutoSaver::GetInstance().Remove();
            } else {
                WritePicture(name, suffix);
                mpPainter->SetIsSaved(true);
            }
        };
        // A layer under the transform frame is saved as it stands: until the
        // transform is confirmed, the preview only stands in for it.
        if (LayerManager* const layers = mpPainter->GetLayerManager())
            layers->WithEveryLayerDrawn(write);
        else
            write();
        if (mpNames) {
            QString const current = mpNames->GetCurrentFilename();
            QString const ext = FileFormatAquarelle::GetExtension();
            bool const keep = (mpPainter->mIsSavedInArtworkFormat && !IsLosslessFormat(suffix))
                              || (SuffixOf(current) == ext && suffix != ext);
            if (!keep)
                mpNames->SetCurrentFilename(name);
        }
        saved = true;
    } catch (std::bad_alloc const&) {
        show_error(tr_main("There is not enough memory for saving the file '%1'.").arg(QFileInfo(name).absoluteFilePath()));
    } catch (std::exception const& e) {
        QString const path = QFileInfo(name).absoluteFilePath();
        QString const cause = exception_to_string(e);
        if (cause.isEmpty())
            show_error(tr_main("Unable to save the file into '%1'.").arg(path));
        else
            show_error(tr_main("Unable to save the file into '%1'.\n\nError: %2").arg(path, cause));
    }
    ended = true;
    emit ProcessingEnd();
    if (saved && onSaved)
        onSaved();
}

void ArtworkSaver::WritePicture(QString const& name, QString const& suffix)
{
    int quality = 99;
    {
        Settings settings;
        settings.BeginGroup("general");
        quality = settings.GetValue("jpeg_quality", 99).toInt();
        settings.endGroup();
    }
    Canvas* const canvas = mpPainter->GetCanvas();
    QImage* const save = mpPainter->GetQImageSave();
    if (!canvas || !save || save->isNull())
        throw std::bad_alloc();
    Image* const image = canvas->GetImage();
    BoundingBox<int> const inner = canvas->GetBorderBox();
    if (inner.x0 == 0 && inner.y0 == 0) {
        image_to_qimage(image, save, inner);
    } else {
        // The save picture starts at the boundary's inner corner.
        QImage const part = wrap_image_in_qimage(image)
                                .copy(inner.x0, inner.y0, inner.x1 - inner.x0 + 1, inner.y1 - inner.y0 + 1)
                                .convertToFormat(save->format());
        if (part.isNull())
            throw std::bad_alloc();
        QPainter painter(save);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, part);
    }
    int const dpm = dots_per_meter(canvas->mDpi);
    save->setDotsPerMeterX(dpm);
    save->setDotsPerMeterY(dpm);
    if (canvas->mSampleFactor != 1.0f) {
        QImage scaled = save->copy(0, 0, image->mWidth, image->mHeight)
                            .scaled(image->mFullWidth, image->mFullHeight, Qt::IgnoreAspectRatio,
                                    Qt::FastTransformation);
        if (scaled.isNull())
            throw std::bad_alloc();
        scaled.setDotsPerMeterX(dpm);
        scaled.setDotsPerMeterY(dpm);
        write_picture_file(scaled, name, suffix.toLatin1(), quality, mBeforeReplace);
        return;
    }
    write_picture_file(*save, name, suffix.toLatin1(), quality, mBeforeReplace);
}
