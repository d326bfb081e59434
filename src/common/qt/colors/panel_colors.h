#pragma once

#include <QColor>
#include <QImage>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "common/core/dpi_manager.h"

class ColorPanelInterface;
class ColorSetListModel;
class ColorsModelPalette;
class ColorsModelRecent;
class ColorsView;
class PainterInterface;
class PaletteColorItemDelegate;
class QFileDialog;
class Ui_PanelColors;

// The docked panel of colour sets: the recent colours, the swatches of the
// current set with their buttons, and the list of sets. Chosen colours go to
// the colour panel, which hands them on to the painter; the only painter
// state touched here is the colour picker's mix mode. GUI thread.
class PanelColors : public QWidget
{
    Q_OBJECT

public:
    // Button row arrangements.
    static constexpr int kNarrow = 1;
    static constexpr int kWide = 2;
    // Pictures are brought down to this longer side before extraction.
    static constexpr int kPictureSide = 512;
    // Pictures announcing more pixels than this are refused before decoding.
    static constexpr long long kMaxPicturePixels = 50LL * 1000 * 1000;
    static constexpr int kExtractedColors = 16;

    explicit PanelColors(QWidget* parent = nullptr);
    ~PanelColors() override;

    void SetPainter(PainterInterface* painter, ColorPanelInterface* colorPanel);
    void PainterInitializationFinished();
    void UpdateShortcutTooltips();
    void CreateColorSet(QString const& name);
    void CreateDefaultColorSet();
    void SelectColorSet(int row);
    void UpdateLayout(bool force);

    // The picture read for extraction: its size read first and refused above
    // the pixel budget, then brought down to kPictureSide; null on failure.
    static QImage LoadPicture(QString const& path);
    // The colours of the picture, or none on failure. Works in a private
    // temporary folder that is gone again afterwards.
    static std::vector<QColor> ExtractColorsFromPicture(QString const& path);
    // Makes a set of the picture's colours, named after its base name;
    // false (the error shown) when no colours came.
    bool CreateColorSetFromPicture(QString const& path);

    Ui_PanelColors* GetForm() const { return mpForm; }
    ColorsModelPalette* GetPaletteModel() const { return mpPaletteModel; }
    ColorsModelRecent* GetRecentModel() const { return mpRecentModel; }
    ColorSetListModel* GetSetList() const { return mpSetList; }
    // The "Open picture" dialog, built at its first use.
    QFileDialog* GetPictureDialog();
    int GetLayoutState() const { return mLayoutState; }
    bool GetSkipNextApply() const { return mSkipNextApply; }
    bool AreColorNamesShown() const;

public slots:
    // Also reached through the meta-object by the window's menu.
    void SetUseColorTracingChecked(bool checked);
    void SetShowColorNames(int show);
    void OnDpiChanged(int dpi);
    void on_buttonRemoveColor_clicked();
    void on_buttonColorOrder_toggled(bool checked);
    void ColorsViewItemClicked(QModelIndex const& index);
    void ColorsViewRecentItemClicked(QModelIndex const& index);
    void OnColorsViewIndexChanged(QModelIndex const& index);
    void OnColorsViewRecentIndexChanged(QModelIndex const& index);
    void on_buttonSaveColor_clicked();
    void on_buttonUseColorTracing_toggled(bool checked);
    void on_buttonMixColor_clicked(bool checked);
    void OnColorClicked(QColor const& color, bool rgbMix);
    void OnColorClicked(QColor const& color);
    void on_buttonColorSetCreate_clicked();
    void on_buttonColorSetRemove_clicked();
    void on_buttonColorSetDuplicate_clicked();
    void OnColorSetsView_currentChanged(QModelIndex const& current, QModelIndex const& previous);
    void OnColorsModel_ColorsChanged();
    void OnOpenPictureDialogAccepted();

    // Called by the colour panel through the meta-object.
    void OnCurrentColorChanged(QColor const& color);
    void OnCurrentColorChanged();
    void AddCurrentColorToRecent();

signals:
    void ColorClicked();
    void SetUseColorTracing(bool use);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ScaledDpi() const;
    // Shares the height between the colours and the sets.
    void FitColorSetList();
    void ApplyColorIndex(ColorsView* view, ColorsView* other, QModelIndex const& index);
    void ClearSelectionIfOther(ColorsView* view, QColor const& color);

    Ui_PanelColors* mpForm = nullptr;
    ColorsModelPalette* mpPaletteModel = nullptr;
    ColorsView* mpPaletteView = nullptr;
    ColorsModelRecent* mpRecentModel = nullptr;
    ColorsView* mpRecentView = nullptr;
    ColorSetListModel* mpSetList = nullptr;
    bool mSkipNextApply = false;
    bool mSplitChosen = false;
    ColorPanelInterface* mpColorPanel = nullptr;
    PainterInterface* mpPainter = nullptr;
    std::shared_ptr<PaletteColorItemDelegate> mpPaletteDelegate;
    std::shared_ptr<PaletteColorItemDelegate> mpRecentDelegate;
    QFileDialog* mpPictureDialog = nullptr;
    // Where the picture dialog opens, read at construction.
    QString mPictureFolder;
    int mLayoutState = kWide;
    DpiManager::Listener mDpiListener;
};
