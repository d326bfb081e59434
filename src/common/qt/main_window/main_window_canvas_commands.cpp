#include "common/qt/main_window/main_window.h"
#include "common/qt/tilt/panel_tilt.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/timeline/timeline_widget.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

#include "animation/animation_manager.h"
#include "brushes/brush_manager_aquarelle.h"
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/main_window/main_window_canvas.h"
#include "common/qt/colors/panel_colors.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/online/dialog_update_checker.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/colors/panel_gradients.h"
#include "common/qt/layers/panel_layers.h"
#include "common/qt/navigator/panel_navigator.h"
#include "common/qt/tools/panel_controls.h"
#include "parameters/exec_in_thread.h"
#include "parameters/parameter_number.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

// Runs the function on the GUI thread with the current layer's type, read
// where the layer lives; nothing without an artwork or a current layer.
void with_current_layer_type(PainterQtInterface* painter, QObject* gui, std::function<void(int)> function)
{
    auto* const p = dynamic_cast<Painter*>(painter);
    if (!p)
        return;
    QPointer<QObject> const target(gui);
    QThread* const guiThread = gui->thread();
    p->Exec([p, target, guiThread, function] {
        LayerManager* const layers = p->GetLayerManager();
        Layer* const layer = layers ? layers->GetCurrentLayer() : nullptr;
        if (!layer)
            return;
        int const type = layer->GetType();
        exec_in_thread(guiThread, [target, function, type] {
            if (target)
                function(type);
        }, true, "current_layer_type");
    }, "current_layer_type");
}

void set_checked_on_gui(QObject* gui, QAction* action, bool checked)
{
    QPointer<QAction> const target(action);
    exec_in_thread(gui->thread(), [target, checked] {
        if (target)
            target->setChecked(checked);
    }, true, "");
}

} // namespace

void MainWindow::SetCommandChecks(CommandChecks const& checks)
{
    mActionTiling = checks.tiling;
    mActionGuides = checks.guides;
    mActionCrop = checks.crop;
    mActionRender = checks.render;
    mActionRenderAnimation = checks.renderAnimation;
}

void MainWindow::EffectGlow()
{
    with_current_layer_type(mPainter, this, [this](int type) {
        if (type != LayerType::BITMAP)
            show_info(tr("Filters can be applied only on bitmap layers."));
        else if (mDialogEffectGlow)
            mDialogEffectGlow->exec();
    });
}

void MainWindow::EffectBlur()
{
    with_current_layer_type(mPainter, this, [this](int type) {
        if (type != LayerType::BITMAP)
            show_info(tr("Filters can be applied only on bitmap layers."));
        else if (mDialogEffectBlur)
            mDialogEffectBlur->exec();
    });
}

void MainWindow::ConvertLayerToBitmap()
{
    with_current_layer_type(mPainter, this, [this](int type) {
        if (type == LayerType::EDITABLE && mPanelLayers)
            mPanelLayers->ConvertLayerToBitmap();
        else if (type != LayerType::EDITABLE)
            show_info(tr("Only vector layers can be rasterized."));
    });
}

void MainWindow::HiresRender()
{
    auto* const p = GetArtworkPainter();
    if (!p)
        return;
    QPointer<MainWindow> const self(this);
    QThread* const gui = thread();
    p->Exec([p, self, gui] {
        LayerManager* const layers = p->GetLayerManager();
        auto* const layer = dynamic_cast<LayerEditable*>(layers ? layers->GetCurrentLayer() : nullptr);
        if (!layer) {
            show_info(tr("Hires renderer works only for vector layers."));
            return;
        }
        if (!layer->mpPath || layer->mpPath->points.empty()) {
            show_info(tr("The selected layer is empty."));
            return;
        }
        exec_in_thread(gui, [self] {
            // The polygon renderer is not built yet: nothing to run.
            if (self && self->mDialogPolygonFiller)
                self->mDialogPolygonFiller->exec();
        }, true, "hires_render");
    }, "hires_render");
}

void MainWindow::SetTiling()
{
    Painter* const p = GetArtworkPainter();
    ImageOneFrame* const frame = p ? p->GetImageOneFrame() : nullptr;
    if (!frame)
        return;
    frame->mTiling = !frame->mTiling;
    if (Canvas* const canvas = p->GetCanvas())
        frame->SetBBox(canvas->GetBorderBox());
    if (mActionTiling)
        set_checked_on_gui(this, mActionTiling, frame->mTiling);
    AnimationManager::GetInstance()->mFrameCache.Clear(true);
}

void MainWindow::SwitchSafeBoundary()
{
    Painter* const p = GetArtworkPainter();
    if (Viewport* const viewport = p ? p->GetViewport() : nullptr)
        viewport->SetSafeBoundaryVisible(!viewport->mSafeBoundaryVisible);
}

void MainWindow::LockOnGuides(bool lock)
{
    mLockOnGuides = lock;
    Painter* const p = GetArtworkPainter();
    if (CoronaFieldEditor* const editor = p ? p->GetCoronaFieldEditor() : nullptr)
        editor->SetSnapType(CoronaFieldEditor_SnapType::Enum(lock ? 1 : 0));
    if (mActionGuides)
        set_checked_on_gui(this, mActionGuides, lock);
}

void MainWindow::LockOnGuides()
{
    LockOnGuides(!mLockOnGuides);
}

void MainWindow::CropPicture()
{
    Painter* const p = GetArtworkPainter();
    CoronaFieldEditor* const editor = p ? p->GetCoronaFieldEditor() : nullptr;
    if (!editor)
        return;
    editor->SetCropMode(!editor->IsCropMode());
    if (mActionCrop)
        set_checked_on_gui(this, mActionCrop, editor->IsCropMode());
}

void MainWindow::SetUseColorTracing(bool use)
{
    if (mMenu)
        mMenu->SetUseColorTracing(use);
}

void MainWindow::OnPaletteColorClicked()
{
    ToolManager* const tools = mPainter ? mPainter->GetBrushManager() : nullptr;
    if (!tools)
        return;
    Settings settings;
    if (settings.GetValue("tools/automatic_brush_selection", true).toBool()) {
        if (tools->IsBrushHeld())
            tools->mHeldId = tools->mLastPaintId.load();
        else
            tools->SelectBrushOrLast(ToolId::NONE);
    }
    mPainter->Exec([tools] {
        if (auto* const aquarelle = dynamic_cast<BrushManagerAquarelle*>(tools))
            aquarelle->FlagEnginesColorChanged();
    }, "");
}

void MainWindow::OnPreferencesAccepted()
{
    if (mPanelLayers)
        mPanelLayers->UpdatePaperButton();
    if (mPanelBrushes)
        mPanelBrushes->UpdateShortcutTooltips();
    if (mPanelColors)
        mPanelColors->UpdateShortcutTooltips();
    if (mPanelControls)
        mPanelControls->UpdateShortcutTooltips();
    if (mPanelNavigator)
        mPanelNavigator->UpdateShortcutTooltips();
    if (mPanelGradients) {
        mPanelGradients->UpdateShortcutTooltips();
        mPanelGradients->ReadPreferences();
    }
    if (mPanelLayers)
        mPanelLayers->UpdateShortcutTooltips();
    if (mTimelineDock)
        mTimelineDock->UpdateShortcutTooltips();
    if (mPanelTilt) {
        mPanelTilt->UpdateShortcutTooltips();
        mPanelTilt->PreferencesChanged();
    }
    if (QWidget* const canvas = mGLWidget ? mGLWidget->GetWidget() : nullptr)
        if (canvas->metaObject()->indexOfMethod("PreferencesChanged()") >= 0)
            QMetaObject::invokeMethod(canvas, "PreferencesChanged");
}

void MainWindow::OnLayersCountChanged()
{
    QPointer<MainWindowMenu> const menu(mMenu);
    exec_in_thread(thread(), [menu] {
        if (!menu)
            return;
        for (QAction* const action : {menu->GetAction("menuLayers_new_layer"), menu->GetAction("menuLayers_duplicate_layer")})
            if (action)
                action->setEnabled(true);
    }, true, "");
}

void MainWindow::OpenHelp()
{
    QString const manual = QDir::cleanPath(get_resources_path() + QStringLiteral("/Documents/") +
                                           ApplicationInfoBase::GetManualFileName());
    // A launcher handed a missing file fails out of sight.
    if (!QFileInfo::exists(manual)) {
        show_warning(tr("The manual is missing. It should be here:\n%1").arg(QDir::toNativeSeparators(manual)));
        return;
    }
    // Where no desktop program opens files the desktop only writes a line
    // to the terminal.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        show_info(tr("No program was found to open the manual. It is here:\n%1").arg(QDir::toNativeSeparators(manual)));
}

void MainWindow::ShowBrushesFolder()
{
    QString const folder = QDir::cleanPath(get_data_location());
    // The folder is made on first use; a missing one opens nowhere.
    QDir().mkpath(folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        show_info(tr("No program was found to show the library folder. It is here:\n%1")
                      .arg(QDir::toNativeSeparators(folder)));
}

void MainWindow::OnGotUpdate(int value)
{
    QMenu* const help = mMenu ? mMenu->mMenuHelp : nullptr;
    if (!help || !mDialogUpdateChecker)
        return;
    auto const mode = DialogUpdateCheckerMode::Enum(value);
    QString const item = mDialogUpdateChecker->GetMenuItem(mode);
    if (!mActionUpdate && !item.isEmpty()) {
        help->addSeparator();
        mActionUpdate = help->addAction(item);
    } else if (mActionUpdate && !item.isEmpty()) {
        mActionUpdate->setText(item);
        mActionUpdate->disconnect();
    }
    if (mActionUpdate && !item.isEmpty())
        connect(mActionUpdate, &QAction::triggered, mDialogUpdateChecker, &DialogUpdateChecker::OpenUrlUpdate);
    if (!mDialogUpdateChecker->IsPopupDue(mode))
        return;
    if (!mGLWidget || !mGLWidget->IsSplashShown()) {
        mDialogUpdateChecker->Exec(mode);
        return;
    }
    // One pop-up waits for the splash to close; a second is dropped.
    if (mSplashClosedEvent.mPending)
        return;
    QPointer<DialogUpdateChecker> const checker(mDialogUpdateChecker);
    mSplashClosedEvent.Set([checker, mode] {
        if (checker)
            checker->Exec(mode);
    });
}

void MainWindow::DialogFinalRenderAccepted(int first, int last, int iterations)
{
    Painter* const p = GetArtworkPainter();
    LayerManager* const layers = p ? p->GetLayerManager() : nullptr;
    auto* const layer = layers ? dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)) : nullptr;
    if (!layer || !mTimelineDock)
        return;
    AnimationManager& a = *AnimationManager::GetInstance();
    ParameterInt* const target =
        layer->mpCoronaFields->mpParameters->GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS);
    mRenderSavedMinFrame = a.mMinFrame;
    mRenderSavedMaxFrame = a.mMaxFrame;
    mRenderSavedIterations = target->mValue;
    // A range given backwards is the same range.
    if (first > last)
        std::swap(first, last);
    a.mFrameCache.RemoveFrames(first, last - first + 1);
    a.mMinFrame = first;
    a.mMinFrameCallbacks.Process("", first);
    a.mMaxFrame = last;
    a.mMaxFrameCallbacks.Process("", last);
    a.mCurrentFrame = first;
    a.mCurrentFrameCallbacks.Process("", first);
    target->SetOutputValue(iterations);
    layer->mIterations = 0;
    a.mFinalRender = true;
    mTimelineDock->StartRender(true);
}

void MainWindow::OnFinalRenderFinished()
{
    AnimationManager& a = *AnimationManager::GetInstance();
    Painter* const p = GetArtworkPainter();
    LayerManager* const layers = p ? p->GetLayerManager() : nullptr;
    auto* const layer = layers ? dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)) : nullptr;
    if (layer) {
        a.mMinFrame = mRenderSavedMinFrame;
        a.mMinFrameCallbacks.Process("", mRenderSavedMinFrame);
        a.mMaxFrame = mRenderSavedMaxFrame;
        a.mMaxFrameCallbacks.Process("", mRenderSavedMaxFrame);
        layer->mpCoronaFields->mpParameters->GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS)
            ->SetOutputValue(mRenderSavedIterations);
    }
    a.mFinalRender = false;
}

void MainWindow::OnRenderButtonToggled(bool checked)
{
    if (!mActionRender)
        return;
    bool const blocked = mActionRender->blockSignals(true);
    mActionRender->setChecked(checked);
    mActionRender->blockSignals(blocked);
}

void MainWindow::OnRenderAnimToggled(bool checked)
{
    if (!mActionRenderAnimation)
        return;
    bool const blocked = mActionRenderAnimation->blockSignals(true);
    mActionRenderAnimation->setChecked(checked);
    mActionRenderAnimation->blockSignals(blocked);
}

void MainWindow::DialogExportSvgAccepted()
{
    if (mExportSvgFileDialog)
        mExportSvgFileDialog->exec();
}

void MainWindow::UpdateTimelineDock()
{
    if (mTimelineDock)
        mTimelineDock->GetTimelineWidget()->UpdateTimeline();
}

QString MainWindow::DebugDumpPath(QString const& name)
{
    // Never the working folder: a folder of its own under the temporary
    // folder, kept so the dump can be looked at, named in the log.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vellora-debug-XXXXXX"));
    if (!folder.isValid())
        return QString();
    folder.setAutoRemove(false);
    QString const path = folder.filePath(name);
    qInfo("debug dump: %s", qPrintable(path));
    return path;
}

QString MainWindow::DebugSaveCurrentLayer()
{
    Painter* const p = GetArtworkPainter();
    LayerManager* const layers = p ? p->GetLayerManager() : nullptr;
    auto* const layer = dynamic_cast<LayerBitmap*>(layers ? layers->GetCurrentLayer() : nullptr);
    if (!layer || !layer->mpImage)
        return QString();
    QString const path = DebugDumpPath(QStringLiteral("layer.png"));
    return !path.isEmpty() && image_to_new_qimage(layer->mpImage).save(path) ? path : QString();
}

QString MainWindow::DebugSaveCanvas()
{
    Painter* const p = GetArtworkPainter();
    Canvas* const canvas = p ? p->GetCanvas() : nullptr;
    if (!canvas || !canvas->GetImage())
        return QString();
    QString const path = DebugDumpPath(QStringLiteral("canvas.png"));
    return !path.isEmpty() && image_to_new_qimage(canvas->GetImage()).save(path) ? path : QString();
}

QString MainWindow::DebugSaveViewport()
{
    Painter* const p = GetArtworkPainter();
    Viewport* const viewport = p ? p->GetViewport() : nullptr;
    if (!viewport)
        return QString();
    QImage shown;
    viewport->WithShownFrame([&shown](Image const* image, AffineTransformMapper const&) {
        if (image)
            shown = image_to_new_qimage(image);
    });
    QString const path = shown.isNull() ? QString() : DebugDumpPath(QStringLiteral("viewport.png"));
    return !path.isEmpty() && shown.save(path) ? path : QString();
}

QString MainWindow::DebugSaveImageOneFrame()
{
    Painter* const p = GetArtworkPainter();
    ImageOneFrame* const frame = p ? p->GetImageOneFrame() : nullptr;
    if (!frame)
        return QString();
    QString const path = DebugDumpPath(QStringLiteral("image_one_frame.dat"));
    if (path.isEmpty())
        return path;
    frame->SaveAsText(path);
    return QFileInfo::exists(path) ? path : QString();
}
