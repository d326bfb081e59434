#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>

class ColorButton;
class QAbstractButton;
class QAction;
class QCheckBox;
class QListWidget;
class QWidget;
class Spinbox;
class TiltViewInterface;

// The remembered states of the registered controls of one dock, panel or
// sub-frame, stored below its group: "app_settings/widgets/<name>" for a
// top-level widget, the parent's group + "/widgets/<name>" for a nested one.
// Each control is one key named by its object name, in a group per kind.
// Nothing is owned; an entry goes when its control is destroyed. GUI thread.
class WidgetSettings : public QObject
{
    Q_OBJECT
public:
    WidgetSettings(QObject* widget, bool resettable, WidgetSettings* parent);

    // Registration: the first control of a kind with a name wins; a second
    // one gets false (an empty pointer) and is not connected.
    std::shared_ptr<WidgetSettings> AddWidget(QWidget* child, bool resettable);
    std::shared_ptr<WidgetSettings> GetWidgetSettings(QObject* child) const;
    std::shared_ptr<WidgetSettings> GetWidgetSettingsByName(QString const& name) const;
    bool AddButton(QAbstractButton* button, bool defaultChecked);
    bool AddCheckbox(QCheckBox* checkbox, bool defaultChecked);
    bool AddSpinbox(Spinbox* spinbox, int defaultValue);
    bool AddListWidget(QListWidget* list, int defaultRow);
    bool AddAction(QAction* action, bool defaultChecked);
    bool AddColorButton(ColorButton* button, QColor const& defaultColor);
    // The view must be a QObject too; it is forgotten when destroyed.
    void SetTiltView(TiltViewInterface* view);
    TiltViewInterface* GetTiltView() const { return mpTiltView; }

    // Applies the stored states (nested widgets first); controls without a
    // stored key keep theirs. Signals are not blocked.
    void Restore();
    // Writes every registered control, unless saving is off here.
    void Save();
    // Sets the controls to their registered defaults, when resettable.
    void ResetToDefaults();
    // Removes everything stored below the group; registrations stay.
    void RemoveStoredValues();
    void SetSaveEnabled(bool enabled) { mSaveEnabled = enabled; }
    bool IsSaveEnabled() const { return mSaveEnabled; }

    QString const& GetGroup() const { return mGroup; }

private slots:
    void OnWidgetDestroyed(QObject* object);
    void OnButtonDestroyed(QObject* object);
    void OnCheckboxDestroyed(QObject* object);
    void OnSpinboxDestroyed(QObject* object);
    void OnListWidgetDestroyed(QObject* object);
    void OnActionDestroyed(QObject* object);
    void OnColorButtonDestroyed(QObject* object);

private:
    template <class Control, class Value>
    using Map = QHash<QByteArray, std::pair<Control*, Value>>;

    template <class Control, class Value>
    bool Register(Map<Control, Value>& map, Control* control, Value const& value, char const* slot);

    QObject* mpWidget;
    bool mResettable;
    bool mSaveEnabled = true;
    QString mGroup;
    QHash<QByteArray, std::shared_ptr<WidgetSettings>> mWidgets;
    Map<QAbstractButton, bool> mButtons;
    Map<QCheckBox, bool> mCheckboxes;
    Map<Spinbox, int> mSpinboxes;
    Map<QListWidget, int> mListWidgets;
    Map<QAction, bool> mActions;
    Map<ColorButton, QColor> mColorButtons;
    TiltViewInterface* mpTiltView = nullptr;
};

// The registry of docks and panels whose controls are remembered between
// runs, by object name. One instance; GUI thread.
class ApplicationSettings : public QObject
{
    Q_OBJECT
public:
    static ApplicationSettings& GetInstance();

    // An empty pointer when a widget of that name is registered already.
    std::shared_ptr<WidgetSettings> AddWidget(QWidget* widget, bool resettable);
    std::shared_ptr<WidgetSettings> GetWidgetSettings(QObject* widget) const;
    std::shared_ptr<WidgetSettings> GetWidgetSettingsByName(QString const& name) const;

    void RestoreAll();
    void SaveAll();
    void ResetAllToDefaults();

private slots:
    void OnWidgetDestroyed(QObject* object);

private:
    ApplicationSettings() = default;

    QHash<QByteArray, std::shared_ptr<WidgetSettings>> mWidgets;
};

// Removes the stored state of a registered widget.
void forget_widget_state(QObject* widget);
// With true the widget's state is no longer stored; false stores it again.
void freeze_widget_state(QObject* widget, bool freeze);
