#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

#include "common/qt/preferences/dialog_preferences_page_interface.h"
#include "common/qt/toolkit/keyboard_action.h"

class KeySequenceEdit;
class ListWidgetOneColumn;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;

// The Keyboard page: every rebindable command by category, with its
// shortcut. Edits go to the commands' edited bindings only; saving makes
// them active and writes the user's set. Return or Enter captured in the
// editor confirms the dialog, Esc cancels it.
class DialogPreferencesPageKeyboardShortcuts : public DialogPreferencesPageInterface
{
    Q_OBJECT

public:
    using ActionPtr = std::shared_ptr<KeyboardActionInterface>;

    explicit DialogPreferencesPageKeyboardShortcuts(QWidget* parent = nullptr);

    void LoadSettings() override {}
    void SaveSettings() override;
    void UpdateBeforeShow() override;

    bool IsModified() const { return mModified; }

    QPushButton* buttonResetShortcut = nullptr;
    QSplitter* splitter = nullptr;
    ListWidgetOneColumn* categories = nullptr;
    QTableWidget* tableWidgetShortcuts = nullptr;
    KeySequenceEdit* keySequenceEdit = nullptr;
    QPushButton* buttonResetCurrent = nullptr;
    QPushButton* buttonDelete = nullptr;
    QRadioButton* radioButtonNone = nullptr;
    QRadioButton* radioButtonTouch = nullptr;
    QRadioButton* radioButtonEraser = nullptr;
    QLabel* labelShortcut = nullptr;
    QPushButton* buttonReplaceShortcut = nullptr;
    QButtonGroup* buttonGroupTypes = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnCategoriesCurrentRowChanged(int row);
    void OnTableCurrentItemChanged(QTableWidgetItem* current);
    void OnTablePressed(QModelIndex const& index);
    void OnKeySequenceChanged();
    void OnResetAllPressed();
    void OnResetCurrentPressed();
    void OnDeletePressed();
    void OnReplacePressed();
    void OnTypeToggled(QAbstractButton* button, bool on);

    std::vector<ActionPtr> const& CurrentActions() const;
    ActionPtr CurrentAction() const;
    void FillTable(QString const& category);
    void SelectActionRow(int row);
    void ShowActionShortcut(ActionPtr const& action);
    void SetCurrentCell(QString const& text);
    void ClearMessage();
    // Whether the shortcut text with the chosen pointer type is already some
    // action's binding; shows the message and "Change" when it is.
    bool CheckConflict(QString const& shortcut);
    void UpdateColumnWidth();
    int Scaled(float factor) const;

    QList<QString> mCategories;
    QMap<QString, std::vector<ActionPtr>> mActionsByCategory;
    bool mModified = false;
    QString mConflictActionId;
    QString mRequestedShortcut;
    PointerType::Enum mRequestedPointerType = PointerType::NONE;
    bool mSplitterSized = false;
};
