#include "common/qt/toolkit/application_settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPointF>
#include <QWidget>

#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/tilt_view_interface.h"
#include "settings/settings.h"

namespace {

QByteArray name_of(QObject const* object)
{
    return object->objectName().toUtf8();
}

// Erases the entry of a destroyed object, only when it is the registered one.
template <class Map>
void erase_object(Map& map, QObject* object)
{
    auto it = map.find(name_of(object));
    if (it == map.end())
        return;
    if (static_cast<QObject*>(it.value().first) == object)
        map.erase(it);
}

// Runs body(settings, key) for every stored key of the group that names a
// control of the map.
template <class Map, class Body>
void for_stored_keys(QString const& group, Map const& map, Body const& body)
{
    Settings settings;
    settings.BeginGroup(group);
    for (QString const& key : settings.childKeys()) {
        auto it = map.find(key.toUtf8());
        if (it != map.end())
            body(settings, key, it.value().first);
    }
    settings.endGroup();
}

template <class Map, class Value>
void write_all(QString const& group, Map const& map, Value const& value)
{
    Settings settings;
    settings.BeginGroup(group);
    for (auto it = map.begin(); it != map.end(); ++it)
        settings.setValue(QString::fromUtf8(it.key()), value(it.value().first));
    settings.endGroup();
}

} // namespace

WidgetSettings::WidgetSettings(QObject* widget, bool resettable, WidgetSettings* parent)
    : mpWidget(widget)
    , mResettable(resettable)
    , mGroup((parent ? parent->mGroup : QString("app_settings")) + "/widgets/" + widget->objectName())
{
}

template <class Control, class Value>
bool WidgetSettings::Register(Map<Control, Value>& map, Control* control, Value const& value, char const* slot)
{
    QByteArray const name = name_of(control);
    if (map.contains(name))
        return false;
    map.insert(name, std::make_pair(control, value));
    connect(control, SIGNAL(destroyed(QObject*)), this, slot);
    return true;
}

std::shared_ptr<WidgetSettings> WidgetSettings::AddWidget(QWidget* child, bool resettable)
{
    QByteArray const name = name_of(child);
    if (mWidgets.contains(name))
        return {};
    auto entry = std::make_shared<WidgetSettings>(child, resettable, this);
    mWidgets.insert(name, entry);
    connect(child, &QObject::destroyed, this, &WidgetSettings::OnWidgetDestroyed);
    return entry;
}

std::shared_ptr<WidgetSettings> WidgetSettings::GetWidgetSettings(QObject* child) const
{
    return child ? mWidgets.value(name_of(child)) : nullptr;
}

std::shared_ptr<WidgetSettings> WidgetSettings::GetWidgetSettingsByName(QString const& name) const
{
    return mWidgets.value(name.toUtf8());
}

bool WidgetSettings::AddButton(QAbstractButton* button, bool defaultChecked)
{
    return Register(mButtons, button, defaultChecked, SLOT(OnButtonDestroyed(QObject*)));
}

bool WidgetSettings::AddCheckbox(QCheckBox* checkbox, bool defaultChecked)
{
    return Register(mCheckboxes, checkbox, defaultChecked, SLOT(OnCheckboxDestroyed(QObject*)));
}

bool WidgetSettings::AddSpinbox(Spinbox* spinbox, int defaultValue)
{
    return Register(mSpinboxes, spinbox, defaultValue, SLOT(OnSpinboxDestroyed(QObject*)));
}

bool WidgetSettings::AddListWidget(QListWidget* list, int defaultRow)
{
    return Register(mListWidgets, list, defaultRow, SLOT(OnListWidgetDestroyed(QObject*)));
}

bool WidgetSettings::AddAction(QAction* action, bool defaultChecked)
{
    return Register(mActions, action, defaultChecked, SLOT(OnActionDestroyed(QObject*)));
}

bool WidgetSettings::AddColorButton(ColorButton* button, QColor const& defaultColor)
{
    return Register(mColorButtons, button, defaultColor, SLOT(OnColorButtonDestroyed(QObject*)));
}

void WidgetSettings::SetTiltView(TiltViewInterface* view)
{
    mpTiltView = view;
    if (auto* object = dynamic_cast<QObject*>(view)) {
        connect(object, &QObject::destroyed, this, [this, view] {
            if (mpTiltView == view)
                mpTiltView = nullptr;
        });
    }
}

void WidgetSettings::Restore()
{
    for (auto const& nested : mWidgets)
        nested->Restore();

    for_stored_keys(mGroup + "/buttons", mButtons, [](Settings& s, QString const& key, QAbstractButton* button) {
        button->setChecked(s.GetValue(key, QVariant()).toBool());
    });
    for_stored_keys(mGroup + "/checkboxes", mCheckboxes, [](Settings& s, QString const& key, QCheckBox* box) {
        box->setChecked(s.GetValue(key, QVariant()).toBool());
    });
    for_stored_keys(mGroup + "/spinboxes", mSpinboxes, [](Settings& s, QString const& key, Spinbox* box) {
        box->setValue(s.GetValue(key, QVariant()).toInt());
    });
    for_stored_keys(mGroup + "/list_widgets", mListWidgets, [](Settings& s, QString const& key, QListWidget* list) {
        list->setCurrentRow(s.GetValue(key, 0).toInt());
    });
    for_stored_keys(mGroup + "/actions", mActions, [](Settings& s, QString const& key, QAction* action) {
        action->setChecked(s.GetValue(key, QVariant()).toBool());
    });
    for_stored_keys(mGroup + "/color_buttons", mColorButtons, [](Settings& s, QString const& key, ColorButton* button) {
        QColor color;
        color.setNamedColor(s.GetValue(key, QVariant()).toString());
        button->SetColor(color);
    });

    if (mpTiltView) {
        Settings settings;
        settings.BeginGroup(mGroup + "/tilt_view");
        QPointF const oldTilt = settings.GetValue("tilt_old", QPointF(0, 0)).toPointF();
        QPointF const currentTilt = settings.GetValue("tilt_current", QPointF(0, 0)).toPointF();
        bool const active = settings.GetValue("is_active", true).toBool();
        settings.endGroup();
        mpTiltView->SetState(oldTilt, currentTilt, active);
    }
}

void WidgetSettings::Save()
{
    if (!mSaveEnabled)
        return;
    for (auto const& nested : mWidgets)
        nested->Save();

    write_all(mGroup + "/buttons", mButtons, [](QAbstractButton* b) { return b->isChecked(); });
    write_all(mGroup + "/checkboxes", mCheckboxes, [](QCheckBox* b) { return b->isChecked(); });
    write_all(mGroup + "/spinboxes", mSpinboxes, [](Spinbox* b) { return b->value(); });
    write_all(mGroup + "/list_widgets", mListWidgets, [](QListWidget* l) { return l->currentRow(); });
    write_all(mGroup + "/actions", mActions, [](QAction* a) { return a->isChecked(); });
    write_all(mGroup + "/color_buttons", mColorButtons, [](ColorButton* b) { return b->GetColor().name(); });

    if (mpTiltView) {
        Settings settings;
        settings.BeginGroup(mGroup + "/tilt_view");
        settings.setValue("tilt_old", mpTiltView->GetTiltOld());
        settings.setValue("tilt_current", mpTiltView->GetTiltCurrent());
        settings.setValue("is_active", mpTiltView->IsActive());
        settings.endGroup();
    }
}

void WidgetSettings::ResetToDefaults()
{
    if (!mResettable)
        return;
    for (auto const& nested : mWidgets)
        nested->ResetToDefaults();
    for (auto const& e : mButtons)
        e.first->setChecked(e.second);
    for (auto const& e : mCheckboxes)
        e.first->setChecked(e.second);
    for (auto const& e : mSpinboxes)
        e.first->setValue(e.second);
    for (auto const& e : mListWidgets)
        e.first->setCurrentRow(e.second);
    for (auto const& e : mActions)
        e.first->setChecked(e.second);
    for (auto const& e : mColorButtons)
        e.first->SetColor(e.second);
    if (mpTiltView)
        mpTiltView->SetState(QPointF(0, 0), QPointF(0, 0), true);
}

void WidgetSettings::RemoveStoredValues()
{
    Settings settings;
    settings.remove(mGroup);
}

void WidgetSettings::OnWidgetDestroyed(QObject* object)
{
    auto it = mWidgets.find(name_of(object));
    if (it != mWidgets.end() && it.value()->mpWidget == object)
        mWidgets.erase(it);
}

void WidgetSettings::OnButtonDestroyed(QObject* object)
{
    erase_object(mButtons, object);
}

void WidgetSettings::OnCheckboxDestroyed(QObject* object)
{
    erase_object(mCheckboxes, object);
}

void WidgetSettings::OnSpinboxDestroyed(QObject* object)
{
    erase_object(mSpinboxes, object);
}

void WidgetSettings::OnListWidgetDestroyed(QObject* object)
{
    erase_object(mListWidgets, object);
}

void WidgetSettings::OnActionDestroyed(QObject* object)
{
    erase_object(mActions, object);
}

void WidgetSettings::OnColorButtonDestroyed(QObject* object)
{
    erase_object(mColorButtons, object);
}

ApplicationSettings& ApplicationSettings::GetInstance()
{
    static ApplicationSettings instance;
    return instance;
}

std::shared_ptr<WidgetSettings> ApplicationSettings::AddWidget(QWidget* widget, bool resettable)
{
    QByteArray const name = name_of(widget);
    if (mWidgets.contains(name))
        return {};
    auto entry = std::make_shared<WidgetSettings>(widget, resettable, nullptr);
    mWidgets.insert(name, entry);
    connect(widget, &QObject::destroyed, this, &ApplicationSettings::OnWidgetDestroyed);
    return entry;
}

std::shared_ptr<WidgetSettings> ApplicationSettings::GetWidgetSettings(QObject* widget) const
{
    return widget ? mWidgets.value(name_of(widget)) : nullptr;
}

std::shared_ptr<WidgetSettings> ApplicationSettings::GetWidgetSettingsByName(QString const& name) const
{
    return mWidgets.value(name.toUtf8());
}

void ApplicationSettings::RestoreAll()
{
    for (auto const& entry : mWidgets)
        entry->Restore();
}

void ApplicationSettings::SaveAll()
{
    for (auto const& entry : mWidgets)
        entry->Save();
}

void ApplicationSettings::ResetAllToDefaults()
{
    for (auto const& entry : mWidgets)
        entry->ResetToDefaults();
}

void ApplicationSettings::OnWidgetDestroyed(QObject* object)
{
    mWidgets.remove(name_of(object));
}

void forget_widget_state(QObject* widget)
{
    if (auto entry = ApplicationSettings::GetInstance().GetWidgetSettings(widget))
        entry->RemoveStoredValues();
}

void freeze_widget_state(QObject* widget, bool freeze)
{
    if (auto entry = ApplicationSettings::GetInstance().GetWidgetSettings(widget))
        entry->SetSaveEnabled(!freeze);
}
