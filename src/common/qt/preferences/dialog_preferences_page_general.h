#pragma once

#include <functional>

#include "common/core/dpi_manager.h"
#include "common/qt/preferences/dialog_preferences_page_interface.h"
#include "network/language_update_checker.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class Spinbox;

// The General page: the start-up dialog, pen or mouse position, the interface
// scale, zoom at the cursor, JPEG quality, the edit boxes' drag sensitivity
// and the interface language with its automatic update, which this page
// starts at most once a run.
class DialogPreferencesPageGeneral : public DialogPreferencesPageInterface
{
    Q_OBJECT

public:
    explicit DialogPreferencesPageGeneral(QWidget* parent = nullptr);
    ~DialogPreferencesPageGeneral() override;

    void LoadSettings() override;
    void SaveSettings() override;
    void UpdateBeforeShow() override { LoadSettings(); }

    // What the automatic language check asks of the window: that it is the
    // dialogs' parent, that its start-up is over without the tutorial, and
    // whether it has already run a language pass this run. Without a window
    // no check starts.
    void SetLanguageCheckWindow(QWidget* window, std::function<bool()> const& startupOver,
                                std::function<bool()> const& windowPassStarted);
    bool HasStartedLanguageCheck() const { return mLanguageCheckStarted; }

    // The scale list's index nearest to the multiplier.
    static int NearestScaleIndex(float multiplier);

    // The form's controls, by their object names.
    QCheckBox* checkboxShowNewArtwork = nullptr;
    QRadioButton* radiobuttonUseMouse = nullptr;
    QRadioButton* radiobuttonUsePen = nullptr;
    QButtonGroup* buttonGroupPosition = nullptr;
    QSlider* sliderDpi = nullptr;
    QLabel* labelDpiVal = nullptr;
    QCheckBox* checkboxZoomAtCursor = nullptr;
    QSlider* sliderJpegQuality = nullptr;
    Spinbox* spinboxJpegQuality = nullptr;
    QSlider* sliderMouseMoveSensitivity = nullptr;
    Spinbox* spinboxMouseMoveSensitivity = nullptr;
    QSlider* sliderTabletMoveSensitivity = nullptr;
    Spinbox* spinboxTabletMoveSensitivity = nullptr;
    QComboBox* comboBoxLanguage = nullptr;
    QCheckBox* checkBoxLanguageAutoUpdate = nullptr;

private:
    void OnSliderDpiValueChanged(int index);
    void FillLanguages();
    void StartLanguageCheckIfDue();
    void OnDpiChanged();

    LanguageUpdateChecker mLanguageUpdateChecker;
    bool mLanguageCheckStarted = false;
    QWidget* mpWindow = nullptr;
    std::function<bool()> mStartupOver;
    std::function<bool()> mWindowPassStarted;
    DpiManager::Listener mDpiListener;
};
