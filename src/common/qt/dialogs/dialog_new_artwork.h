#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "common/painter/layers/canvas.h"

class ColorButton;
class ComboBoxBase;
class DialogPaperSelect;
class ListWidget;
class PaperPresets;
class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QShowEvent;
class QWidget;
class Spinbox;

// The paper a new artwork starts on, as the new-artwork dialog holds it.
struct NewArtworkPaper
{
    QString fileName;
    QColor color;
    float textureStrength = 1.0f;
    float scale = 1.0f;
};

// The width in pixels of the border around a picture of the given size:
// percent of half the summed sides, truncated, at most the product's limit.
int safe_boundary_pixels(int percent, float sideSum);

// The size of an artwork in pixels, centimetres or inches with the DPI that
// links them, and its paper. The pixel size is kept unrounded whatever unit
// the boxes show; the values live in the "new" settings group, read at every
// exec() and written when the dialog is accepted. The named sizes are those
// of the presets store given (not owned, and shared with the other dialogs
// that offer them); without one the dialog reads the presets file into a
// store of its own. GUI thread only.
class DialogNewArtworkBase : public QDialog
{
    Q_OBJECT
public:
    explicit DialogNewArtworkBase(QWidget* parent, PaperPresets* presets = nullptr);
    ~DialogNewArtworkBase() override;

    float GetCanvasWidth() const { return mPixelWidth; }
    float GetCanvasHeight() const { return mPixelHeight; }
    int GetDpi() const;
    Units::Enum GetUnits() const;
    // Percent.
    int GetSafeBoundary() const;
    NewArtworkPaper GetPaper() const { return mPaper; }

    // Checks the unit's button without converting the shown size.
    void SetUnits(int units);
    // Shows a canvas of width x height pixels in the units.
    void SetCanvasValues(Units::Enum units, int border, float width, float height);

    // The controls from the settings.
    virtual void LoadSettings();

    // The paper button's dialog; not owned. Without one the button does nothing.
    void SetPaperSelectDialog(DialogPaperSelect* dialog) { mpDialogPaperSelect = dialog; }
    // Opaque black, opaque white, the custom colour or transparent black for
    // the background indices 0 to 3; black for any other.
    QColor GetBackgroundColor() const;
    // The named sizes as the list shows them, one field list per row.
    QList<QStringList> GetPresets() const;
    static QString GetPresetsPath();

    // The controls, for the owner and tests.
    QDoubleSpinBox* mpSpinboxWidth = nullptr;
    QDoubleSpinBox* mpSpinboxHeight = nullptr;
    Spinbox* mpSpinboxDpi = nullptr;
    Spinbox* mpSpinboxSafeBoundary = nullptr;
    QButtonGroup* mpButtonGroup = nullptr;
    QRadioButton* mpRadiobuttonPx = nullptr;
    QRadioButton* mpRadiobuttonCm = nullptr;
    QRadioButton* mpRadiobuttonInch = nullptr;
    QLabel* mpLabelSizeInfoPx = nullptr;
    QLabel* mpLabelSizeInfoCm = nullptr;
    QLabel* mpLabelSizeInfoInch = nullptr;
    QDialogButtonBox* mpButtonBox = nullptr;
    ListWidget* mpListWidgetPreset = nullptr;
    QLineEdit* mpLineEditPreset = nullptr;
    QPushButton* mpButtonNewPreset = nullptr;
    QPushButton* mpButtonRemovePreset = nullptr;
    QPushButton* mpButtonBgPaper = nullptr;
    QPushButton* mpSwitchWidthHeight = nullptr;
    ComboBoxBase* mpComboboxBgColor = nullptr;
    ColorButton* mpButtonBgColor = nullptr;

public slots:
    // Centres the dialog on the dialog parent and loads the settings first.
    int exec() override;

    void UpdateBgPaperPreview();

protected:
    void showEvent(QShowEvent* event) override;
    void SetPixelSize(float width, float height)
    {
        mPixelWidth = width;
        mPixelHeight = height;
    }

private slots:
    void on_spinboxWidth_valueChanged(double);
    void on_spinboxHeight_valueChanged(double);
    void on_spinboxDpi_valueChanged(int);
    void on_buttonGroup_buttonToggled(int id, bool checked);
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_switchWidthHeight_clicked();
    void on_buttonBgPaper_clicked();
    void on_listWidgetPreset_itemClicked(QListWidgetItem* item);
    void on_buttonNewPreset_clicked();
    void on_buttonRemovePreset_clicked();
    void OnAccepted();

private:
    void UpdateUnits();
    void UpdateSizeInfo(bool unitsChanged);
    void OnValuesChanged(bool unitsChanged);
    void LoadPaperSettings();
    void SavePaperSettings();
    // The list widget, row for row, follows the store.
    void ConnectPresets();
    void FillPresetList();
    static QString PresetText(QStringList const& fields);
    // The unit of the checked button; inches while none is checked.
    Units::Enum CheckedUnit() const;

    QLabel* mpLabelUnits = nullptr;
    QLabel* mpLabelUnits2 = nullptr;
    float mPixelHeight = 0.0f;
    float mPixelWidth = 0.0f;
    DialogPaperSelect* mpDialogPaperSelect = nullptr;
    int mBackgroundIndex = 3;
    QColor mCustomBackgroundColor{0, 0, 0, 0};
    NewArtworkPaper mPaper;
    QPointer<PaperPresets> mpPresets;
    int mAppliedUnitId = -1;
    float mMaxPixelHeight = 99999.0f;
    float mMaxPixelWidth = 99999.0f;
};

// The dialog the main window shows for a new artwork; it reopens with the
// last accepted size, unit and DPI.
class DialogNewArtwork : public DialogNewArtworkBase
{
    Q_OBJECT
public:
    explicit DialogNewArtwork(QWidget* parent, PaperPresets* presets = nullptr);

    void LoadSettings() override;
};

// The dialog the main window shows to change the canvas size; the owner
// fills it with the current canvas first.
class DialogResizeArtwork : public DialogNewArtworkBase
{
    Q_OBJECT
public:
    explicit DialogResizeArtwork(QWidget* parent, PaperPresets* presets = nullptr);

    // Whether the fields of field layers scale with the canvas.
    QCheckBox* mpCheckboxScaleMagnets = nullptr;
};
