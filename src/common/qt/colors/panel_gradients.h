#pragma once

#include <QColor>
#include <QModelIndex>
#include <QMutex>
#include <QWidget>

#include <memory>

#include "common/core/dpi_manager.h"
#include "common/core/gradient.h"
#include "common/qt/colors/action_change_gradient.h"
#include "common/qt/colors/color_panel_interface.h"
#include "parameters/color_a.h"

class ClassicColorSelectorFactory;
class ColorSelectorInterface;
class GradientsModel;
class GradientsView;
class Palette;
class PainterQtInterface;
class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QPushButton;
class ColorButton;
class SquareColorSelectorFactory;
class Spinbox;
class QSlider;
class Ui_PanelGradients;

// The colour dock's content: the basic painting colour on the FG button,
// chosen with an interchangeable selector ("Circle", "Square" or none), three
// HSL or RGB sliders, the colour dialog, colour clicks from the canvas and the
// colour sets (optionally mixed in step by step) and keyboard steps; and the
// nine-stop gradient with its editor and the stored gradients. Once the
// painter is ready every colour change reaches its palette. GUI thread,
// except where said.
class PanelGradients : public QWidget, public GradientUndoTarget, public ColorPanelInterface
{
    Q_OBJECT

public:
    enum ColorModel
    {
        RGB = 0,
        HSL = 1,
    };
    enum SelectorType
    {
        SELECTOR_NONE = 0,
        SELECTOR_SQUARE = 1, // the classic selector
        SELECTOR_CIRCLE = 2, // the square selector's hue ring
    };

    explicit PanelGradients(QWidget* parent);
    ~PanelGradients() override;

    QSize sizeHint() const override;

    // The colour-set panel may be null; it is told of colour changes and
    // asked to add recent colours, when it has those slots.
    void SetPainter(PainterQtInterface* painter, QWidget* colorsPanel);
    // Called once, after SetPainter: from here on the palette is written.
    void PainterInitializationFinished();
    void UpdateShortcutTooltips() {}

    // A copy of the panel's gradient; any thread.
    Gradient GetGradient() const;
    QColor GetBasicColor() const;
    // The colour of the selected stop in gradient mode, else the basic colour.
    QColor GetCurrentColor() const override;
    void SetCurrentColor(QColor const& color) override;
    // Makes the colour the basic colour, as choosing it on the panel does.
    void ApplyBasicColor(QColor const& color) { SetBasicColor(color); }
    void SetMixMode(bool mix) override;
    // A paint stroke starts: the current colour goes to the recent colours.
    void OnStrokeStarted() { AddCurrentColorToRecent(); }
    void AddCurrentColorToRecent();
    // Reads the keyboard colour step from the preferences.
    void ReadPreferences();
    void UpdateLayout(bool force);
    void UpdateMinimumHeight();
    void SetClassicColorSelector(int channel);
    void UpdateUseGradient();
    void UpdatePreview();
    void SelectGradientColor(int index);
    // What a colour drop on stop index does once the stop holds the dropped
    // colour: with exactly Control and another stop as the source, that
    // stop takes the old colour (a swap); the stop is switched on and selected.
    void OnStopColorDropped(int index, QColor const& oldColor, QObject* source, Qt::KeyboardModifiers modifiers);

    // Any thread; the work runs on the GUI thread, at once when called there.
    void SetBasicColorWithoutUndo(QColor const& color) override;
    void SetGradientWithoutUndo(Gradient const& gradient) override;

    // State read by tests and the window.
    Ui_PanelGradients* GetForm() const { return mpForm; }
    ColorSelectorInterface* GetSelector() const { return mpSelector.get(); }
    int GetSelectorType() const { return mSelectorType; }
    int GetColorModel() const { return mColorModel; }
    int GetLayoutMode() const { return mLayoutMode; }
    float GetKeyboardStepFraction() const { return mKeyboardStepFraction; }
    int GetSelectedStop() const { return mSelectedStop; }
    int GetMixStep() const { return mMixStep; }
    int GetMixStepCount() const { return mMixStepCount; }
    GradientsModel* GetGradientsModel() const { return mpGradientsModel; }
    QAction* GetSquareAction() const { return mpSquareAction; }
    QAction* GetCircleAction() const { return mpCircleAction; }
    QAction* GetSlidersAction() const { return mpSlidersAction; }
    QAction* GetHslAction() const { return mpHslAction; }
    QAction* GetRgbAction() const { return mpRgbAction; }
    QAction* GetChannelAction(int k) const { return mpChannelActions[k]; }
    // Whether a selector is in place and not hidden.
    bool IsSelectorShown() const;

public slots:
    // Any thread: checks "buttonUseColor" and sets the FG button on the GUI thread.
    void SetBasicColor(QColor const& color);
    void SetBasicColor(ColorA8 color);
    void SetBgColor(QColor const& color);
    void OnColorClicked(QColor const& color, bool rgbMix) override;
    void OnColorClicked(QColor const& color) { OnColorClicked(color, true); }
    void OnDpiChanged(int dpi);
    // Any thread: copies the gradient in and switches to gradient mode.
    void SetGradient(Gradient const& gradient);
    void SwitchOnGradient();
    void UpdateGradient();

signals:
    void ParametersChanged();
    void ColorClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Notes the modifiers of a drop on a stop before the stop takes it.
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void on_color_clicked();
    void on_colorBg_clicked();
    void OnCColorChanged(QColor const& color);
    void OnBgColorChanged(QColor const& color);
    void OnColorHueChanged(int value);
    void OnColorSatChanged(int value);
    void OnColorLumChanged(int value);
    void OnColorRedChanged(int value);
    void OnColorGreenChanged(int value);
    void OnColorBlueChanged(int value);
    void on_sliderHueRed_valueChanged(int value);
    void on_sliderSatGreen_valueChanged(int value);
    void on_sliderLumBlue_valueChanged(int value);
    void on_spinboxHueRed_valueChanged(int value);
    void on_spinboxSatGreen_valueChanged(int value);
    void on_spinboxLumBlue_valueChanged(int value);
    void OnColorSelectorColorChanged(QColor const& color);
    void OnColorSelectorColorClicked(QColor const& color);
    void OnMousePressed();
    void on_buttonRGBHSL_toggled(bool rgb);
    void on_switchColorSelector_toggled(bool classic);
    void on_radioButtonHR_clicked();
    void on_radioButtonSG_clicked();
    void on_radioButtonLB_clicked();
    void OnPainterColorValueChange(int dHue, int dSat, int dLum);
    void OnButtonGroupButtonClicked(QAbstractButton* button);

    // Gradient mode.
    void on_buttonUseGradient_toggled(bool checked);
    void on_buttonUseColor_toggled(bool checked);
    void SetColorG(QColor const& color);
    void on_buttonFlip_clicked();
    void on_buttonRotate_clicked();
    void on_dialHue_valueChanged(int value);
    void on_dialSat_valueChanged(int value);
    void on_dialLum_valueChanged(int value);
    void on_spinboxTimeValue_valueChanged(int value);
    void on_checkboxUseGradientTiming_toggled(bool checked);
    void GradientsViewSelectionChanged(int row);
    void GradientsViewItemClicked(QModelIndex const& index);
    void on_buttonSaveGradient_clicked();
    void on_buttonRemoveGradient_clicked();

private:
    // The three rows of the slider block: a set-by-program flag per model.
    struct Row
    {
        QSlider* slider;
        Spinbox* spinbox;
        bool* hslFlag;
        bool* rgbFlag;
    };

    void CreateTitlebarMenu(QWidget* parent);
    void OnSlidersTriggered(bool checked);
    void OnSelectorTriggered(int type);
    void OnColorModelTriggered(bool rgb);
    void OnChannelTriggered(int k);
    void UpdateChannelActionTexts();
    void UpdateMenuVisibility();
    void UpdateMenuEnabling();
    void InstallSelector(std::shared_ptr<ColorSelectorInterface> selector, bool atFront);
    int CheckedChannel() const;
    int ScaledDpi() const;
    Row GetRow(int index);
    // Puts a value from the program into a row's spin box. The flag is set
    // only when the box then changes, so it never outlives the change.
    void PutProgramValue(int row, int value);
    void OnSpinboxValueChanged(int row, int value);
    void OnColorComponentChanged(int row, int value, ColorModel model);
    void SetModelLabels(bool rgb);
    void FillSpinboxes(QColor const& color, bool rgb);
    Palette* GetPalette() const;

    // Gradient mode.
    void ConnectGradientBlock();
    void OnStopPressed(int index);
    void OnStopColorChanged(int index, QColor const& color);
    void ApplyGradientInPlace(Gradient const& gradient);
    int DialDelta(int value, int* lastValue) const;
    // Edits the gradient under its lock; the painter thread copies it.
    template <class Edit>
    void EditGradient(Edit const& edit);

    Ui_PanelGradients* mpForm;
    std::vector<ColorButton*> mStopButtons;
    std::vector<QPushButton*> mStopMarkers;
    int mSelectedStop = 0;
    int mDialHueValue = 0;
    int mDialLumValue = 0;
    int mDialSatValue = 0;
    mutable QMutex mGradientMutex;
    std::unique_ptr<Gradient> mpGradient;
    std::shared_ptr<ClassicColorSelectorFactory> mpClassicFactory;
    std::shared_ptr<SquareColorSelectorFactory> mpSquareFactory;
    std::shared_ptr<ColorSelectorInterface> mpSelector;
    GradientsModel* mpGradientsModel = nullptr;
    GradientsView* mpGradientsView = nullptr;
    PainterQtInterface* mpPainter = nullptr;
    bool mPainterReady = false;
    QAction* mpSquareAction = nullptr;
    QAction* mpCircleAction = nullptr;
    QAction* mpSlidersAction = nullptr;
    QAction* mpHslAction = nullptr;
    QAction* mpRgbAction = nullptr;
    QAction* mpChannelActions[3] = {};
    QActionGroup* mpSelectorGroup = nullptr;
    int mLayoutMode = 2;
    QButtonGroup* mpColorGradientGroup = nullptr;
    QButtonGroup* mpStopGroup = nullptr;
    bool mHueSetByProgram = false;
    bool mSatSetByProgram = false;
    bool mLumSetByProgram = false;
    bool mRedSetByProgram = false;
    bool mGreenSetByProgram = false;
    bool mBlueSetByProgram = false;
    bool mModeSwitching = false;
    bool mMixRunning = false;
    QColor mMixBase;
    QColor mMixTarget;
    int mMixStep = 0;
    int mMixStepCount = 2;
    int mColorModel = RGB;
    int mSelectorType = SELECTOR_CIRCLE;
    bool mMixMode = false;
    QWidget* mpColorsPanel = nullptr;
    float mKeyboardStepFraction = 0.06f;
    DpiManager::Listener mDpiListener;
    Qt::KeyboardModifiers mDropModifiers;
};
