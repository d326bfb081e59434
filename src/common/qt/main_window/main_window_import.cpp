// The window's Import command and the drop of pictures, web images and
// artwork files.

#include "common/qt/main_window/main_window.h"

#include "common/core/image_file.h"
#include "common/core/memory_retry.h"
#include "common/core/messages.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "common/qt/main_window/artwork_saver.h"
#include "common/qt/main_window/main_window_canvas.h"
#include "common/qt/presets/panel_brush_presets.h"
#include "common/qt/presets/brush_presets_view.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/painter/painter_qt_interface.h"
#include "fileformats/file_format_aquarelle.h"
#include "network/remote_data.h"
#include "parameters/exec_in_thread.h"
#include "parameters/painter_pause_guard.h"
#include "settings/settings.h"
#include "undo/memory_manager.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QRegExp>

#include <new>

namespace {

char const* const kSourceUrlFormat = "application/x-qt-windows-mime;value=\"msSourceUrl\"";

QString tr_import(char const* text) { return QCoreApplication::translate("MainWindow", text); }

// The address of the first image tag of dropped HTML, resolved against the
// page it came from; empty when there is none or it cannot be placed.
QUrl image_tag_url(QString const& html, QString const& sourcePage)
{
    QRegExp const tag("<\\s*[iI][mM][gG]\\s[^>]*[sS][rR][cC]=['\"]([^'\"]*)");
    if (tag.indexIn(html) < 0)
        return QUrl();
    QString const src = tag.cap(1);
    if (src.contains("://"))
        return QUrl(src);
    if (sourcePage.isEmpty())
        return QUrl();
    // Relative addresses, "/…" and "//host/…" included, as a browser reads
    // them against the page.
    return QUrl(sourcePage).resolved(QUrl(src));
}

} // namespace

QUrl resolve_file_reference_url(QUrl const& url) { return url; }

RemoteData* MainWindow::GetRemoteData()
{
    if (!mpRemoteData) {
        mpRemoteData = new RemoteData;
        mpRemoteData->setParent(this);
    }
    return mpRemoteData;
}

void MainWindow::StopTimelinePlayback()
{
    if (mTimelineDock)
        mTimelineDock->StopPlayback();
}

void MainWindow::ShowImportDialog()
{
    QFileDialog* const dialog = mFileNames ? mFileNames->GetImportDialog() : nullptr;
    if (!dialog)
        return;
    StopTimelinePlayback();
    connect(dialog, &QFileDialog::accepted, this, &MainWindow::ImportFile, Qt::UniqueConnection);
    dialog->exec();
}

void MainWindow::ImportFile()
{
    QFileDialog* const dialog = mFileNames ? mFileNames->GetImportDialog() : nullptr;
    QStringList const files = dialog ? dialog->selectedFiles() : QStringList();
    if (files.isEmpty() || !mPainter)
        return;
    QString const file = files.first();
    PainterPauseGuard guard(mPainter);
    QPointer<MainWindow> self(this);
    QPointer<ArtworkFileNames> names(mFileNames);
    mPainter->Exec(
        [self, names, file] {
            {
                Settings settings;
                settings.setValue("open_save_file_path", QFileInfo(file).absolutePath());
            }
            if (names)
                names->SetDialogDirsFromSettings();
            if (self && self->mGLWidget)
                self->mGLWidget->ImportPicture(file);
        },
        "");
}

void MainWindow::Export()
{
    StopTimelinePlayback();
    PainterPauseGuard guard(mPainter);
    QFileDialog* const dialog = mFileNames ? mFileNames->GetExportDialog() : nullptr;
    if (!dialog)
        return;
    QPointer<ArtworkSaver> saver(mSaver);
    QPointer<QFileDialog> watched(dialog);
    // For this run of the dialog only: its acceptance is the export.
    QMetaObject::Connection const accepted = connect(dialog, &QFileDialog::accepted, this, [saver, watched] {
        if (saver && watched)
            saver->SaveDialogAccepted(watched, "export_file_path");
    });
    dialog->exec();
    disconnect(accepted);
}

void MainWindow::SetDialogPublish(QDialog* dialog) { mDialogPublish = dialog; }

void MainWindow::SetPanelBrushPresets(PanelBrushPresets* panel) { mPanelBrushPresets = panel; }

void MainWindow::Publish()
{
    StopTimelinePlayback();
    if (mDialogPublish)
        mDialogPublish->exec();
}

bool MainWindow::IsImportableDrag(QMimeData const* data, QObject const* source, QWidget const* window)
{
    if (!data || (!data->hasUrls() && !data->hasImage()))
        return false;
    // A drag started inside the window (a layer row, a brush) is no import.
    auto const* const widget = qobject_cast<QWidget const*>(source);
    return !(source && source == window) && !(widget && widget->window() == window);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (IsImportableDrag(event->mimeData(), event->source(), this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (DropMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool MainWindow::DropMimeData(QMimeData const* data)
{
    if (!data || !mGLWidget)
        return false;
    QString sourcePage;
    if (data->hasFormat(kSourceUrlFormat)) {
        QByteArray const raw = data->data(kSourceUrlFormat);
        sourcePage = QString::fromUtf16(reinterpret_cast<char16_t const*>(raw.constData()), raw.size() / 2);
        sourcePage.truncate(sourcePage.indexOf(QChar(0)) < 0 ? sourcePage.size() : sourcePage.indexOf(QChar(0)));
    }
    QUrl url;
    if (data->hasHtml())
        url = image_tag_url(data->html(), sourcePage);
    if (url.isEmpty() && data->hasUrls())
        url = data->urls().first();

    CanvasWidgetInterface* const canvas = mGLWidget;
    if (url.isEmpty()) {
        if (!data->hasImage())
            return false;
        QImage picture;
        bool const done = retry_on_bad_alloc([&] { picture = qvariant_cast<QImage>(data->imageData()); },
                                             [] { return MemoryManager::GetInstance()->FreeMemory(); });
        if (!done) {
            show_error(tr_import("Not enough memory for loading the image."));
            return false;
        }
        // Bytes that are no picture are no shortage of memory: the undo
        // history stays.
        if (picture.isNull()) {
            show_error(tr_import("Unable to open the image."));
            return false;
        }
        canvas->ImportPicture(picture, QString());
        return true;
    }

    if (url.isLocalFile()) {
        url = resolve_file_reference_url(url);
        // Case-sensitive, as the artwork's own name is.
        QString const suffix = QFileInfo(url.path(QUrl::FullyDecoded)).suffix();
        if (suffix == FileFormatAquarelle::GetExtension())
            OpenArtwork(url.toLocalFile(), true);
        else
            canvas->ImportPicture(url.toLocalFile());
        return true;
    }

    QImage held;
    if (data->hasImage())
        held = qvariant_cast<QImage>(data->imageData());
    QPointer<MainWindow> self(this);
    bool const started = GetRemoteData()->Get(
        url.toString(),
        [self, held, text = url.toString()](QByteArray const& bytes) {
            if (!self || !self->mGLWidget)
                return;
            // A brush preset goes to the presets, when there is a panel for them.
            BrushPresetsView* const presets =
                self->mPanelBrushPresets ? self->mPanelBrushPresets->GetView() : nullptr;
            if (presets && presets->AddBrushFromData(text, bytes))
                return;
            QImage const picture = held.isNull() ? picture_from_bytes(bytes) : held;
            if (picture.isNull()) {
                show_error(tr_import("Unable to open the image."));
                return;
            }
            self->mGLWidget->ImportPicture(picture, QString());
        },
        [](int, int) { show_error(tr_import("Unable to download the image.")); }, 0);
    if (!started) {
        // Only http and https addresses are fetched.
        show_error(tr_import("Unable to download the image."));
        return false;
    }
    return true;
}
