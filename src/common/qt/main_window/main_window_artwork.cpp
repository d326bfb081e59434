// New, resized and opened artworks: the slots prepare on the GUI thread, the
// workers set the artwork up on the painter thread.

#include "common/qt/main_window/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include "common/painter/artwork_memory.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/painter.h"
#include "common/painter/stroke/single_stroke_question.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "common/qt/dialogs/dialog_info.h"
#include "common/qt/dialogs/dialog_new_artwork.h"
#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/dialogs/paper_presets.h"
#include "common/qt/toolkit/message_box.h"
#include "common/core/color_qt.h"
#include "common/core/critical_error.h"
#include "common/core/image_file.h"
#include "common/core/messages.h"
#include "fileformats/auto_saver.h"
#include "fileformats/file_format_aquarelle.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_interface.h"
#include "fluid/layer_fluid.h"
#include "parameters/exec_in_thread.h"
#include "parameters/painter_pause_guard.h"
#include "parameters/scoped_guard.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

detail::ApplicationInfo const& app_info() { return Singleton<detail::ApplicationInfo>::GetInstance(); }

QString size_number(float value) { return QString::number(double(value), 'g', -1); }

// The message of a file that cannot be opened, with the reason when there is one.
QString open_failure_text(QString const& path, QString const& reason)
{
    if (reason.isEmpty())
        return MainWindow::tr("Unable to open the file '%1'.").arg(path);
    return MainWindow::tr("Unable to open the file '%1'.\n\nError: %2").arg(path, reason);
}

// A side of a canvas in whole pixels, for the size check: one that is no
// number is no side, and one past any limit stays past it.
std::int64_t canvas_side(double whole)
{
    if (!(whole >= 0.0))
        return 0;
    return std::int64_t(std::min(whole, 1e12));
}

// Writes the paper the artwork starts on into the wet paint's parameters.
void apply_paper(Painter* painter, NewArtworkPaper const& paper)
{
    FluidInterface* const fluid = painter->GetFluid();
    Parameters<FluidParameterIds::Enum>* const params = fluid ? fluid->GetFluidParameters() : nullptr;
    if (!params)
        return;
    ParameterString* const file = params->GetString(FluidParameterIds::mPaperFilename);
    file->mValue = paper.fileName.toUtf8().toStdString();
    file->OnChange();
    ParameterColor* const color = params->GetColor(FluidParameterIds::mPaperColor);
    color->mValue = qcolor_to_color(paper.color);
    color->OnChange();
    params->GetFloat(FluidParameterIds::renderPaperMultiplier)->SetOutputValue(paper.textureStrength);
    params->GetFloat(FluidParameterIds::mPaperScale)->SetOutputValue(paper.scale);
}

} // namespace

Painter* MainWindow::GetArtworkPainter() const { return dynamic_cast<Painter*>(mPainter); }

void MainWindow::createArtworkDialogs()
{
    // One list of named sizes behind both dialogs: what one changes, the
    // other shows, and neither writes the file from a stale copy.
    auto* const presets = new PaperPresets(DialogNewArtworkBase::GetPresetsPath(), this);
    presets->Load();
    auto* const dialogNew = new DialogNewArtwork(this, presets);
    mDialogNewArtwork = dialogNew;
    // The Layers panel's paper dialog, one for the whole window.
    dialogNew->SetPaperSelectDialog(findChild<DialogPaperSelect*>(QString(), Qt::FindDirectChildrenOnly));
    // Asked by the painter before a second stroke replaces a vector layer's one.
    set_single_stroke_asker([] {
        DialogInfo dialog(0, dialog_parent());
        return dialog.exec();
    });
    SetNewArtworkPaper(dialogNew->GetPaper());
    connect(dialogNew, &QDialog::accepted, this, &MainWindow::DialogNewArtworkAccepted);
    mDialogResizeArtwork = new DialogResizeArtwork(this, presets);
    connect(mDialogResizeArtwork, &QDialog::accepted, this, &MainWindow::DialogResizeArtworkAccepted);
    if (QFileDialog* const open = mFileNames->GetOpenDialog())
        connect(open, &QFileDialog::accepted, this, &MainWindow::OpenDialogAccepted);
}

void MainWindow::SetNewArtworkPaper(NewArtworkPaper const& paper)
{
    QMutexLocker lock(&mNewArtworkPaperMutex);
    mNewArtworkPaper = paper;
}

NewArtworkPaper MainWindow::GetNewArtworkPaper() const
{
    QMutexLocker lock(&mNewArtworkPaperMutex);
    return mNewArtworkPaper;
}

void MainWindow::CreateNewArtwork()
{
    QPointer<MainWindow> self(this);
    CloseArtwork([self] {
        if (!self)
            return;
        // The painter stays still while the user decides.
        PainterPauseGuard guard(self->mPainter);
        exec_in_thread(self->thread(), [self] {
            if (self && self->mDialogNewArtwork)
                self->mDialogNewArtwork->exec();
        }, true, "");
    });
}

void MainWindow::DialogNewArtworkAccepted()
{
    auto* const dialog = qobject_cast<DialogNewArtworkBase*>(sender() ? sender() : mDialogNewArtwork);
    if (!dialog)
        return;
    // Everything the painter thread needs is read here, where the dialog lives.
    float const width = dialog->GetCanvasWidth();
    float const height = dialog->GetCanvasHeight();
    float const sum = float(std::round(width)) + float(std::round(height));
    int const border = safe_boundary_pixels(dialog->GetSafeBoundary(), sum);
    SetNewArtworkPaper(dialog->GetPaper());
    SetupNewArtwork(width, height, dialog->GetDpi(), dialog->GetUnits(), border);
}

void MainWindow::SetupNewArtwork(float width, float height, int dpi, Units::Enum units, int safeBoundary)
{
    if (!GetArtworkPainter())
        return;
    NewArtworkPaper const paper = GetNewArtworkPaper();
    QPointer<MainWindow> self(this);
    mPainter->Exec([self, width, height, dpi, units, safeBoundary, paper] {
        if (self)
            self->SetupNewArtwork_Process(width, height, dpi, units, safeBoundary, paper);
    }, "");
}

void MainWindow::SetupNewArtwork_Process(float width, float height, int dpi, Units::Enum units, int border,
                                         NewArtworkPaper const& paper)
{
    Painter* const painter = GetArtworkPainter();
    emit ProcessingStart(tr("New Artwork"), tr("Creating a new artwork..."), tr("Done."));
    ScopedGuard const end([this] { emit ProcessingEnd(); });

    // Refused before the set-up allocates anything: the open artwork stays.
    QString const refusal = ArtworkMemory::Refusal(canvas_side(std::round(width + 2.0f * border)),
                                                   canvas_side(std::round(height + 2.0f * border)), 1);
    if (!refusal.isEmpty()) {
        show_error(tr("Unable to create the new artwork.\n\nError: %1").arg(refusal));
        return;
    }
    auto setUp = [painter, paper](float w, float h, int b) {
        painter->SetupNewArtwork(w + 2 * b, h + 2 * b, [painter, paper, b] {
            painter->GetCanvas()->mBorder = b;
            LayerManager* const layers = painter->GetLayerManager();
            layers->AddNewLayerFluid();
            apply_paper(painter, paper);
            layers->SelectLayerAt(0, true);
            layers->UpdateLayerAt(0);
        }, false);
    };
    try {
        setUp(width, height, border);
    } catch (std::exception const&) {
        QSize const fallback = app_info().GetFallbackCanvasSize();
        critical_error const fatal(
            tr("Could not allocate enough memory for a new canvas. \n\n Try to close other applications and run %1 "
               "again.")
                .arg(ApplicationInfoBase::GetProductName()));
        if (!(float(fallback.width()) * float(fallback.height()) < width * height))
            throw fatal;
        try {
            setUp(float(fallback.width()), float(fallback.height()), 0);
            Canvas* const canvas = painter->GetCanvas();
            canvas->mUnits = Units::PIXELS;
            SetCurrentFilename(QString());
        } catch (std::exception const&) {
            throw fatal;
        }
        show_error(
            tr("Could not allocate enough memory for a new canvas (%1 x %2 pixels), changing to default settings.")
                .arg(size_number(width), size_number(height)));
        painter->SetIsSaved(true);
        painter->SetIsSavedInArtworkFormat(true);
        AutoSaver::GetInstance().Remove();
        return;
    }
    Canvas* const canvas = painter->GetCanvas();
    if (dpi >= 1)
        canvas->mDpi = float(dpi);
    canvas->mUnits = units;
    SetCurrentFilename(QString());
    painter->SetIsSaved(true);
    painter->SetIsSavedInArtworkFormat(true);
    // The artwork the copy held is closed.
    AutoSaver::GetInstance().Remove();
}

void MainWindow::ResizeArtwork()
{
    Painter* const painter = GetArtworkPainter();
    Canvas* const canvas = painter ? painter->GetCanvas() : nullptr;
    if (!canvas || !mDialogResizeArtwork)
        return;
    StopTimelinePlayback();
    PainterPauseGuard guard(mPainter);
    float const b = float(canvas->mBorder);
    float const s = canvas->mSampleFactor;
    mDialogResizeArtwork->SetCanvasValues(canvas->mUnits, canvas->mBorder, s * canvas->mWidth - 2 * b,
                                          s * canvas->mHeight - 2 * b);
    mDialogResizeArtwork->exec();
}

void MainWindow::DialogResizeArtworkAccepted()
{
    Painter* const painter = GetArtworkPainter();
    if (!painter || !painter->GetCanvas() || !mDialogResizeArtwork)
        return;
    DialogResizeArtwork* const dialog = mDialogResizeArtwork;
    float const width = dialog->GetCanvasWidth();
    float const height = dialog->GetCanvasHeight();
    int const border = safe_boundary_pixels(dialog->GetSafeBoundary(), width + height);
    // Read here, where the box lives; the painter thread takes the copy.
    mResizeScalesFields = dialog->mpCheckboxScaleMagnets->isChecked();
    ResizeArtwork(width, height, dialog->GetDpi(), dialog->GetUnits(), border);
}

void MainWindow::ResizeArtwork(float width, float height, int dpi, Units::Enum units, int safeBoundary)
{
    Painter* const painter = GetArtworkPainter();
    Canvas* const canvas = painter ? painter->GetCanvas() : nullptr;
    if (!canvas)
        return;
    int const oldWidth = canvas->GetWidth();
    int const oldHeight = canvas->GetHeight();
    int const oldBorder = canvas->mBorder;
    bool const scaleFields = mResizeScalesFields;
    QPointer<MainWindow> self(this);
    mPainter->Exec([=] {
        if (self)
            self->ResizeArtwork_Process(width, height, dpi, units, safeBoundary, oldWidth, oldHeight, oldBorder,
                                        scaleFields);
    }, "");
}

void MainWindow::ResizeArtwork_SetUp(float width, float height, int dpi, Units::Enum units, int border,
                                     bool scaleFields)
{
    Painter* const painter = GetArtworkPainter();
    PainterPauseGuard guard(mPainter);
    int const oldBorder = painter->GetCanvas()->mBorder;
    float const fullWidth = float(int(width + 2 * border));
    float const fullHeight = float(int(height + 2 * border));
    QPointer<MainWindow> self(this);
    painter->SetupNewArtwork(fullWidth, fullHeight, [=] {
        LayerManager* const layers = painter->GetLayerManager();
        for (int i = 0; i < layers->GetLayersCount(); ++i) {
            Layer* const layer = layers->GetLayerAt(i);
            if (!layer)
                continue;
            bool const scale = layer->GetType() == LayerType::CORONA ? scaleFields : true;
            layer->Resize(int(width), int(height), scale, oldBorder, border);
            auto* const editable = dynamic_cast<LayerEditable*>(layer);
            if (editable && editable->mpPath && !editable->mpPath->points.empty())
                editable->SetDirty(true);
        }
        Canvas* const canvas = painter->GetCanvas();
        canvas->mDpi = float(dpi);
        canvas->mUnits = units;
        canvas->mBorder = border;
        painter->ExecBeforeMainLoop([self, painter] {
            if (!self)
                return;
            self->SetCurrentFilename(self->GetCurrentFilename());
            painter->RepaintAllEditableLayers();
            if (LayerManager* const manager = painter->GetLayerManager())
                manager->UpdateCurrentLayer();
        }, true);
        layers->SelectLayerAt(0, true);
    }, true);
    // The set-up counts a fresh canvas as saved; a resized one is not.
    painter->SetIsSaved(false);
    painter->SetIsSavedInArtworkFormat(false);
}

void MainWindow::ResizeArtwork_Process(float width, float height, int dpi, Units::Enum units, int border,
                                       int oldWidth, int oldHeight, int oldBorder, bool scaleFields)
{
    // Refused before the safety copy and the set-up: the artwork stays as it is.
    LayerManager* const manager = GetArtworkPainter()->GetLayerManager();
    QString const refusal = ArtworkMemory::Refusal(canvas_side(std::trunc(width + 2.0f * border)),
                                                   canvas_side(std::trunc(height + 2.0f * border)),
                                                   manager ? manager->GetLayersCount() : 1);
    if (!refusal.isEmpty()) {
        QString const text = tr("Unable to resize the artwork.\n\nError: %1").arg(refusal);
        exec_in_gui_thread([text] { show_error(text); }, "");
        return;
    }
    AutoSaver::GetInstance().Save();
    try {
        ResizeArtwork_SetUp(width, height, dpi, units, border, scaleFields);
        return;
    } catch (std::exception const&) {
    }
    // The fallbacks run here, not through a new resize: the auto-saved copy
    // of the artwork before the resize must stay as it is.
    float const previousWidth = float(oldWidth - 2 * oldBorder);
    float const previousHeight = float(oldHeight - 2 * oldBorder);
    try {
        ResizeArtwork_SetUp(previousWidth, previousHeight, dpi, units, oldBorder, scaleFields);
        QString const text = tr("Could not allocate enough memory for a new canvas (%1 x %2 pixels), reverting to "
                                "previous size (%3 x %4 pixels).")
                                 .arg(size_number(width), size_number(height), size_number(previousWidth),
                                      size_number(previousHeight));
        exec_in_gui_thread([text] { show_error(text); }, "");
        return;
    } catch (std::exception const&) {
    }
    QSize const fallback = app_info().GetFallbackCanvasSize();
    critical_error const fatal(tr("Could not allocate enough memory for a new canvas.\n\nTry to close other "
                                  "applications and run %1 again.")
                                   .arg(ApplicationInfoBase::GetProductName()));
    if (!(float(fallback.width()) * float(fallback.height()) < width * height))
        throw fatal;
    try {
        ResizeArtwork_SetUp(float(fallback.width()), float(fallback.height()), dpi, units, 0, scaleFields);
    } catch (std::exception const&) {
        throw fatal;
    }
    QString const text =
        tr("Could not allocate enough memory for a new canvas (%1 x %2 pixels), changing to default settings.")
            .arg(size_number(width), size_number(height));
    exec_in_gui_thread([text] { show_error(text); }, "");
}

void MainWindow::OpenArtwork(QString const& fileName, bool rememberFolder)
{
    QPointer<MainWindow> self(this);
    CloseArtwork([self, fileName, rememberFolder] {
        if (!self)
            return;
        PainterPauseGuard guard(self->mPainter);
        if (!fileName.isEmpty()) {
            PainterPauseGuard second(self->mPainter);
            self->mPainter->Exec([self, fileName, rememberFolder] {
                if (self)
                    self->OpenArtwork_Process(fileName, rememberFolder);
            }, "");
            return;
        }
        exec_in_thread(self->thread(), [self] {
            QFileDialog* const dialog = self ? self->mFileNames->GetOpenDialog() : nullptr;
            if (!dialog)
                return;
            dialog->selectFile("");
            dialog->exec();
        }, true, "");
    });
}

void MainWindow::OpenArtwork(QString fileName) { OpenArtwork(fileName, true); }

void MainWindow::OpenArtwork() { OpenArtwork(QString(), true); }

void MainWindow::OpenRecentArtwork()
{
    auto* const action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // Taken now: a save before the close reorders the recent files and with
    // them the actions' data.
    QString const fileName = action->data().toString();
    QPointer<MainWindow> self(this);
    CloseArtwork([self, fileName] {
        if (!self)
            return;
        PainterPauseGuard first(self->mPainter);
        PainterPauseGuard second(self->mPainter);
        self->mPainter->Exec([self, fileName] {
            if (self)
                self->OpenArtwork_Process(fileName, true);
        }, "");
    });
}

void MainWindow::OpenDialogAccepted()
{
    QFileDialog* const dialog = mFileNames->GetOpenDialog();
    QStringList const files = dialog ? dialog->selectedFiles() : QStringList();
    if (files.isEmpty())
        return;
    PainterPauseGuard guard(mPainter);
    QPointer<MainWindow> self(this);
    mPainter->Exec([self, files] {
        if (self)
            self->OpenArtwork_Process(files.first(), true);
    }, "");
}

void MainWindow::OpenArtwork_Process(QString fileName, bool rememberFolder)
{
    Painter* const painter = GetArtworkPainter();
    emit ProcessingStart(tr("Open Artwork"), tr("Opening an artwork..."), tr("Done."));
    ScopedGuard const end([this] { emit ProcessingEnd(); });
    QFileInfo const info(fileName);
    QString const path = info.absoluteFilePath();
    if (rememberFolder) {
        {
            Settings settings;
            settings.setValue("open_save_file_path", info.absolutePath());
        }
        mFileNames->SetDialogDirsFromSettings();
    }
    QString const suffix = info.suffix().toLower();
    if (!info.exists()) {
        show_error(tr("File does not exist: '%1'.").arg(path));
        recent_files::Remove(fileName);
        QPointer<ArtworkFileNames> names(mFileNames);
        exec_in_thread(thread(), [names] {
            if (names)
                names->UpdateRecentFilesMenu();
        }, true, "");
        return;
    }
    if (!painter)
        return;
    try {
        if (suffix == FileFormatAquarelle::GetExtension()) {
            float size[2] = {0.0f, 0.0f};
            int layerCount = 0, safeBoundary = 0, units = 0;
            float sampling = 1.0f;
            QString problem;
            if (!FileFormat::ReadArtworkInfo(fileName, size, &layerCount, &safeBoundary, &units, &sampling,
                                             &problem)) {
                show_error(open_failure_text(path, problem));
                return;
            }
            // Refused before the set-up allocates anything: the open artwork stays.
            QString const shortage =
                ArtworkMemory::Refusal(std::lround(size[0]), std::lround(size[1]), layerCount);
            if (!shortage.isEmpty()) {
                show_error(open_failure_text(path, shortage));
                return;
            }
            PainterPauseGuard guard(mPainter);
            painter->SetupNewArtwork(size[0], size[1], [painter, fileName, safeBoundary, units] {
                Canvas* const canvas = painter->GetCanvas();
                canvas->mBorder = safeBoundary;
                canvas->mUnits = Units::Enum(units);
                // The strokes of editable layers are drawn once, after the load.
                painter->SetStrokeRepaintEnabled(false);
                ScopedGuard const repaint([painter] { painter->SetStrokeRepaintEnabled(true); });
                FileFormatAquarelle reader(painter);
                if (!reader.Load(fileName)) {
                    QString const problem = reader.GetProblem();
                    QString const text =
                        QString("Unable to load the artwork.") + (problem.isEmpty() ? QString() : " " + problem);
                    throw std::runtime_error(text.toStdString());
                }
            }, false);
            painter->SetIsSaved(true);
            painter->SetIsSavedInArtworkFormat(true);
            SetCurrentFilename(fileName);
            return;
        }

        QImage picture;
        try {
            load_image_file(picture, fileName);
        } catch (ImageFileError const& e) {
            show_error(open_failure_text(path, e.Reason()));
            return;
        } catch (std::exception const& e) {
            show_error(open_failure_text(path, exception_to_string(e)));
            return;
        }
        if (picture.isNull()) {
            show_error(open_failure_text(path, QString()));
            return;
        }
        QString const shortage = ArtworkMemory::Refusal(picture.width(), picture.height(), 1);
        if (!shortage.isEmpty()) {
            show_error(open_failure_text(path, shortage));
            return;
        }
        PainterPauseGuard guard(mPainter);
        painter->SetupNewArtwork(float(picture.width()), float(picture.height()), [painter, &picture] {
            LayerManager* const layers = painter->GetLayerManager();
            auto* const layer = layers->AddNewLayerFluid();
            if (layer) {
                qimage_to_image(&picture, layer->mpImage, BoundingBox<int>(), Coord2d<int>(0, 0));
                layers->SelectLayerAt(0, true);
                layers->UpdateLayerAt(0);
                painter->GetCanvas()->mDpi = float(double(picture.dotsPerMeterX()) * 0.0254);
                if (auto* const wet = dynamic_cast<LayerFluid*>(layer)) {
                    wet->SetMidAFromImageAlpha();
                    FluidInterface* const fluid = painter->GetFluid();
                    if (FluidEngine* const engine = fluid ? fluid->GetEngine() : nullptr)
                        engine->LoadFromLayerFluid(wet, layers);
                }
            }
            painter->UpdateOldSnapPix();
        }, false);
        painter->SetIsSaved(true);
        painter->SetIsSavedInArtworkFormat(false);
        SetCurrentFilename(fileName);
    } catch (std::exception const& e) {
        show_error(tr("Unable to open the file '%1'.\n\nError: %2").arg(path, exception_to_string(e)));
        // The failed set-up may have left half an artwork.
        PainterPauseGuard guard(mPainter);
        QSize const size = app_info().GetDefaultCanvasSize();
        SetupNewArtwork(float(size.width()), float(size.height()), 0, Units::PIXELS, 0);
    }
}
