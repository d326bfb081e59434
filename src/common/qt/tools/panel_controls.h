#pragma once

#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <unordered_map>

#include "common/core/dpi_manager.h"
#include "common/painter/tools/tool.h"
#include "common/qt/toolkit/parameters_ptr_map.h"
#include "common/qt/tools/layout_orientation.h"

class BrushAquarelle;
class ParameterBool;
class ParameterEnum;
class ParameterFloat;
class PainterQtInterface;
class QAbstractButton;
class QAction;
class QBoxLayout;
class QButtonGroup;
class QListWidget;
class Ui_PanelControls;
class TransformOverlayControls;

// The content of the "Properties" dock: the settings of the current tool.
// One frame per tool that has settings (the colour picker, the thirteen
// watercolour tools, the transform tool), all in one container, only the
// current tool's shown. The panel follows the tool manager, remembers the
// tool across runs, switches to the transform tool while the transform
// overlay is open and arranges its frames by its width.
//
// GUI thread. Edits of the sliders go through their bindings; every other
// change of a brush (loading, check boxes, texture) is posted to the
// painter thread, and what the painter changes comes back through listeners
// registered for this thread.
class PanelControls : public QWidget
{
    Q_OBJECT
public:
    // The parameters a brush frame shows; null where the tool has none.
    struct ParametersBundle
    {
        ParameterFloat* mpSize = nullptr;
        ParameterFloat* mpPressure = nullptr;
        ParameterFloat* mpLoading = nullptr;
        ParameterFloat* mpWater = nullptr;
        ParameterFloat* mpSoftness = nullptr;
        ParameterFloat* mpAbsorbency = nullptr;
        ParameterBool* mpOption = nullptr;
        ParameterEnum* mpLoadingType = nullptr;
    };

    explicit PanelControls(QWidget* parent);
    ~PanelControls() override;

    // Without a painter the bindings to the old one's brushes go first.
    void SetPainter(PainterQtInterface* painter);
    // The canvas's transform overlay, which the transform frame drives.
    void SetTransformOverlay(TransformOverlayControls* overlay) { mpOverlay = overlay; }
    void PainterInitializationFinished();
    void ArtworkInitializationFinished() {}
    void RefreshToolPanels();
    void RefreshBrushTextures(ToolId::Enum tool);
    void UpdateShortcutTooltips();

    ToolId::Enum GetCurrentTool() const { return mCurrentTool; }
    LayoutOrientation::Enum GetLayoutOrientation() const { return mLayoutOrientation; }
    // The tool's frame, or null.
    QWidget* GetFrame(ToolId::Enum tool) const;
    // The texture list of the tool's frame, or null.
    QListWidget* GetTextureList(ToolId::Enum tool) const;
    QAction* GetResetAction() const { return mpResetAction; }
    bool IsPainterReady() const { return mPainterReady; }
    // The folder whose pictures the texture lists show.
    static QString GetBrushTexturesFolder();

signals:
    void ParametersChanged();
    void SelectedToolChanged(ToolId::Enum tool);

public slots:
    void Undock(bool floating);
    void DockLocationChanged(Qt::DockWidgetArea area);
    void DrawingBrushIconModeChanged(bool drawing);
    void OnScalableImageStarted();
    void OnScalableImagePlacedOrCanceled();
    void OnPanelCollapsed(bool collapsed);
    void OnDpiChanged(int dpi);
    void OnListBrushPresetsCurrentRowChanged(int row);
    void OnButtonGroupButtonClicked(QAbstractButton* button);
    void SelectTool(ToolId::Enum tool);

    // The colour picker's and the transform tool's frames.
    void on_buttonPickColorLayer_toggled(bool checked);
    void on_buttonPickColorAllLayers_toggled(bool checked);
    void on_buttonPickColorCanvas_toggled(bool checked);
    void on_radioButton1x1_toggled(bool checked);
    void on_radioButton3x3_toggled(bool checked);
    void on_radioButton5x5_toggled(bool checked);
    void on_buttonMixColor_toggled(bool checked);
    void OnSpinboxPosXChanged(int v);
    void OnSpinboxPosYChanged(int v);
    void OnSpinboxWidthChanged(int v);
    void OnSpinboxHeightChanged(int v);
    void OnSpinboxAngleChanged(double v);
    void on_buttonFlipHorizontal_pressed();
    void on_buttonFlipVertical_pressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A selection made elsewhere: shown, not selected again.
    void FollowTool(ToolId::Enum tool);
    // Frames.
    void InitFramePickColor();
    void InitFrameTransform();
    void InitFrameWatercolor();
    void InitFrameAcrylic();
    void InitFrameInk();
    void InitFramePencil();
    void InitFramePastel();
    void InitFrameMarker();
    void InitFrameAirbrush();
    void InitFrameSmudge();
    void InitFrameEraser();
    void InitFrameBlend();
    void InitFrameBlow();
    void InitFrameWet();
    void InitFrameDry();
    void CreateBrushFrame(BrushAquarelle* brush, ParametersBundle const& bundle);
    void AddParameterSlider(QString const& label, QString const& name, ParameterFloat* parameter, int minimum,
                            QBoxLayout* section);
    void AddParameterCheckbox(QString const& text, QString const& name, ParameterBool* parameter,
                              QBoxLayout* section);
    QAbstractButton* CreateCheckableButton(QWidget* parent, QIcon const& icon, QString const& tooltip,
                                           QString const& name);
    void RegisterFrameSettings(QWidget* frame);
    void AddResetAction();
    void ResetToDefault();

    // Layout.
    bool UpdateLayoutOrientation(bool force, ToolId::Enum tool = ToolId::NONE);
    void UpdateMinimumSize(bool floating, ToolId::Enum tool = ToolId::NONE);
    void UpdateMinimumWidth(bool floating);
    void UpdateMinimumHeight(ToolId::Enum tool = ToolId::NONE);
    void LayoutBrushFrame(ToolId::Enum tool);
    void LayoutFramePickColor();
    void LayoutFrameTransform();
    void SetLabelWidths(QWidget* frame, int n);
    void UpdateDockTitle();
    void UpdateTextureListWrapping();
    bool IsFloating() const;

    // Textures.
    void ApplyTexture(ToolId::Enum tool, QString const& path);
    void WatchTexturePaths();

    // The overlay's change report: the fields follow, except the one being
    // typed into.
    void OnTransformOverlayChanged();

    std::unique_ptr<Ui_PanelControls> mpUi;
    QButtonGroup* mpPickSourceGroup = nullptr;
    QButtonGroup* mpSampleSizeGroup = nullptr;
    bool mTransformFieldsConnected = false;
    TransformOverlayControls* mpOverlay = nullptr;
    TransformOverlayControls* mpWatchedOverlay = nullptr;
    bool mWidthEdited = false;
    bool mHeightEdited = false;
    bool mAngleEdited = false;
    PainterQtInterface* mpPainter = nullptr;
    QAction* mpResetAction = nullptr;
    bool mPainterReady = false;
    ParametersPtrMap mParametersPtrMap;
    ToolId::Enum mCurrentTool = ToolId::AQUARELLE_PAINT_WATERCOLOR;
    ToolId::Enum mPreviousTool = ToolId::AQUARELLE_PAINT_WATERCOLOR;
    LayoutOrientation::Enum mLayoutOrientation = LayoutOrientation::TWO_ROWS;
    bool mDockedTopOrBottom = false;
    std::map<ToolId::Enum, QWidget*> mFrames;
    std::unordered_map<int, int> mMinimumHeightsTwoRows;
    std::unordered_map<int, int> mMinimumHeightsVertical;
    // What the panel knows of each brush's texture path: its own choices,
    // and what the brush reports unless a choice is still on its way to the
    // painter thread (mTexturePending counts those).
    std::map<ToolId::Enum, QString> mTexturePaths;
    std::map<ToolId::Enum, int> mTexturePending;
    DpiManager::Listener mDpiListener;
};
