#include "common/qt/preferences/dialog_preferences_page_keyboard_shortcuts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/core/dpi_manager.h"
#include "common/qt/toolkit/key_sequence_edit.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/list_widget_one_column.h"

namespace {

QString key_text(int key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

// The modifiers alone, which a menu command cannot take.
bool is_modifier_text(QString const& text)
{
    return text == "Win" || text == "Ctrl" || text == "Alt" || text == "Shift" || text == "Cmd" || text == "Meta";
}

} // namespace

DialogPreferencesPageKeyboardShortcuts::DialogPreferencesPageKeyboardShortcuts(QWidget* parent)
    : DialogPreferencesPageInterface(parent)
{
    resize(606, 525);
    auto* const outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* const main = new QGroupBox(this);
    main->setObjectName("groupMain");
    outer->addWidget(main);
    auto* const layout = new QVBoxLayout(main);

    auto* const top = new QHBoxLayout;
    top->addStretch(1);
    buttonResetShortcut = new QPushButton(tr("Reset all"), this);
    buttonResetShortcut->setObjectName("buttonResetShortcut");
    top->addWidget(buttonResetShortcut);
    layout->addLayout(top);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    categories = new ListWidgetOneColumn(splitter);
    categories->setObjectName("categories");
    categories->setFocusPolicy(Qt::ClickFocus);
    categories->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    categories->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    categories->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    categories->setResizeMode(QListView::Adjust);
    tableWidgetShortcuts = new QTableWidget(splitter);
    tableWidgetShortcuts->setObjectName("tableWidgetShortcuts");
    tableWidgetShortcuts->setFocusPolicy(Qt::ClickFocus);
    tableWidgetShortcuts->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tableWidgetShortcuts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidgetShortcuts->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidgetShortcuts->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidgetShortcuts->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableWidgetShortcuts->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableWidgetShortcuts->setWordWrap(false);
    tableWidgetShortcuts->horizontalHeader()->hide();
    tableWidgetShortcuts->verticalHeader()->hide();
    tableWidgetShortcuts->horizontalHeader()->setDefaultSectionSize(280);
    tableWidgetShortcuts->horizontalHeader()->setStretchLastSection(true);
    tableWidgetShortcuts->setColumnCount(2);
    layout->addWidget(splitter, 1);

    auto* const editRow = new QHBoxLayout;
    keySequenceEdit = new KeySequenceEdit(this);
    keySequenceEdit->setObjectName("keySequenceEdit");
    keySequenceEdit->setFocusPolicy(Qt::StrongFocus);
    buttonResetCurrent = new QPushButton(tr("Reset"), this);
    buttonResetCurrent->setObjectName("buttonResetCurrent");
    buttonDelete = new QPushButton(tr("Delete"), this);
    buttonDelete->setObjectName("buttonDelete");
    editRow->addWidget(keySequenceEdit, 1);
    editRow->addWidget(buttonResetCurrent);
    editRow->addWidget(buttonDelete);
    layout->addLayout(editRow);

    auto* const typeRow = new QHBoxLayout;
    radioButtonNone = new QRadioButton(tr("None"), this);
    radioButtonNone->setObjectName("radioButtonNone");
    radioButtonTouch = new QRadioButton(tr("Touch"), this);
    radioButtonTouch->setObjectName("radioButtonTouch");
    radioButtonEraser = new QRadioButton(tr("Pen (Eraser)"), this);
    radioButtonEraser->setObjectName("radioButtonEraser");
    buttonGroupTypes = new QButtonGroup(this);
    buttonGroupTypes->setObjectName("buttonGroupTypes");
    for (QRadioButton* button : {radioButtonNone, radioButtonTouch, radioButtonEraser}) {
        buttonGroupTypes->addButton(button);
        typeRow->addWidget(button);
        button->hide();
    }
    typeRow->addStretch(1);
    layout->addLayout(typeRow);

    auto* const messageRow = new QHBoxLayout;
    labelShortcut = new QLabel(this);
    labelShortcut->setObjectName("labelShortcut");
    // A clash names a shortcut and a command, either as long as it likes:
    // the message takes the lines it needs rather than losing its end.
    labelShortcut->setWordWrap(true);
    buttonReplaceShortcut = new QPushButton(tr("Change"), this);
    buttonReplaceShortcut->setObjectName("buttonReplaceShortcut");
    buttonReplaceShortcut->hide();
    messageRow->addWidget(labelShortcut, 1);
    messageRow->addWidget(buttonReplaceShortcut);
    layout->addLayout(messageRow);

    setTabOrder(buttonResetShortcut, keySequenceEdit);
    setTabOrder(keySequenceEdit, buttonResetCurrent);

    connect(categories, &QListWidget::currentRowChanged, this,
            &DialogPreferencesPageKeyboardShortcuts::OnCategoriesCurrentRowChanged);
    connect(tableWidgetShortcuts, &QTableWidget::currentItemChanged, this,
            [this](QTableWidgetItem* current, QTableWidgetItem*) { OnTableCurrentItemChanged(current); });
    connect(tableWidgetShortcuts, &QTableWidget::pressed, this,
            &DialogPreferencesPageKeyboardShortcuts::OnTablePressed);
    connect(keySequenceEdit, &KeySequenceEdit::keySequenceChanged, this,
            &DialogPreferencesPageKeyboardShortcuts::OnKeySequenceChanged);
    connect(buttonResetShortcut, &QPushButton::pressed, this,
            &DialogPreferencesPageKeyboardShortcuts::OnResetAllPressed);
    connect(buttonResetCurrent, &QPushButton::pressed, this,
            &DialogPreferencesPageKeyboardShortcuts::OnResetCurrentPressed);
    connect(buttonDelete, &QPushButton::pressed, this, &DialogPreferencesPageKeyboardShortcuts::OnDeletePressed);
    connect(buttonReplaceShortcut, &QPushButton::pressed, this,
            &DialogPreferencesPageKeyboardShortcuts::OnReplacePressed);
    connect(buttonGroupTypes, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), this,
            &DialogPreferencesPageKeyboardShortcuts::OnTypeToggled);
}

int DialogPreferencesPageKeyboardShortcuts::Scaled(float factor) const
{
    int const d = DpiManager::GetInstance().GetCurrentDpi();
    return std::max(1, int(std::round(factor * float(d))));
}

void DialogPreferencesPageKeyboardShortcuts::SaveSettings()
{
    if (mModified)
        KeyboardActionManager::GetInstance().Save();
}

void DialogPreferencesPageKeyboardShortcuts::UpdateBeforeShow()
{
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.RevertEditedShortcuts();
    mActionsByCategory = manager.GetCategories();
    mModified = false;

    QSignalBlocker const block(categories);
    categories->clear();
    mCategories = manager.GetCategoryList();
    for (QString const& name : mCategories) {
        auto* const item = new QListWidgetItem(name);
        item->setSizeHint(QSize(Scaled(1.25f), Scaled(0.3888889f)));
        categories->addItem(item);
    }
    categories->setCurrentRow(0);
    FillTable(mCategories.isEmpty() ? QString() : mCategories.first());
}

std::vector<DialogPreferencesPageKeyboardShortcuts::ActionPtr> const&
DialogPreferencesPageKeyboardShortcuts::CurrentActions() const
{
    static std::vector<ActionPtr> const none;
    QListWidgetItem* const item = categories->currentItem();
    if (!item)
        return none;
    auto const found = mActionsByCategory.constFind(item->text());
    return found == mActionsByCategory.constEnd() ? none : *found;
}

DialogPreferencesPageKeyboardShortcuts::ActionPtr DialogPreferencesPageKeyboardShortcuts::CurrentAction() const
{
    std::vector<ActionPtr> const& actions = CurrentActions();
    int const row = tableWidgetShortcuts->currentRow();
    if (row < 0 || row >= int(actions.size()))
        return nullptr;
    return actions[std::size_t(row)];
}

void DialogPreferencesPageKeyboardShortcuts::OnCategoriesCurrentRowChanged(int row)
{
    QListWidgetItem* const item = categories->item(row);
    if (!item)
        return;
    FillTable(item->text());
    UpdateColumnWidth();
    std::vector<ActionPtr> const& actions = CurrentActions();
    bool const hold = !actions.empty() && actions.front()->IsHold();
    for (QAbstractButton* button : buttonGroupTypes->buttons())
        button->setVisible(hold);
}

void DialogPreferencesPageKeyboardShortcuts::ClearMessage()
{
    labelShortcut->clear();
    buttonReplaceShortcut->hide();
}

void DialogPreferencesPageKeyboardShortcuts::FillTable(QString const& category)
{
    ClearMessage();
    {
        QSignalBlocker const block(tableWidgetShortcuts);
        tableWidgetShortcuts->clear();
        tableWidgetShortcuts->setRowCount(0);
        tableWidgetShortcuts->setColumnCount(2);
        auto const found = mActionsByCategory.constFind(category);
        if (found != mActionsByCategory.constEnd()) {
            int row = 0;
            for (ActionPtr const& action : *found) {
                tableWidgetShortcuts->insertRow(row);
                tableWidgetShortcuts->setItem(row, 0, new QTableWidgetItem(action->GetName()));
                tableWidgetShortcuts->setItem(row, 1, new QTableWidgetItem(action->GetEditedShortcutText(true)));
                tableWidgetShortcuts->setRowHeight(row, Scaled(0.3888889f));
                ++row;
            }
        }
    }
    tableWidgetShortcuts->selectRow(0);
    keySequenceEdit->setFocus(Qt::OtherFocusReason);
}

void DialogPreferencesPageKeyboardShortcuts::OnTableCurrentItemChanged(QTableWidgetItem* current)
{
    int const row = current && current->tableWidget() ? current->row() : 0;
    SelectActionRow(std::max(row, 0));
}

void DialogPreferencesPageKeyboardShortcuts::OnTablePressed(QModelIndex const& index)
{
    SelectActionRow(std::max(index.row(), 0));
}

void DialogPreferencesPageKeyboardShortcuts::SelectActionRow(int row)
{
    ClearMessage();
    std::vector<ActionPtr> const& actions = CurrentActions();
    if (row >= 0 && row < int(actions.size()))
        ShowActionShortcut(actions[std::size_t(row)]);
}

void DialogPreferencesPageKeyboardShortcuts::ShowActionShortcut(ActionPtr const& action)
{
    {
        QSignalBlocker const block(keySequenceEdit);
        keySequenceEdit->SetKeySequence(action->GetEditedShortcutText(false));
    }
    {
        QSignalBlocker const block(buttonGroupTypes);
        PointerType::Enum const type = action->GetEditedPointerType();
        (type == PointerType::TOUCH ? radioButtonTouch : type == PointerType::ERASER ? radioButtonEraser
                                                                                     : radioButtonNone)
            ->setChecked(true);
    }
    keySequenceEdit->setFocus(Qt::OtherFocusReason);
}

void DialogPreferencesPageKeyboardShortcuts::SetCurrentCell(QString const& text)
{
    int const row = tableWidgetShortcuts->currentRow();
    if (row >= 0)
        tableWidgetShortcuts->setItem(row, 1, new QTableWidgetItem(text));
}

void DialogPreferencesPageKeyboardShortcuts::OnKeySequenceChanged()
{
    QString const q = keySequenceEdit->text();
    if (q == key_text(Qt::Key_Escape)) {
        emit cancel();
        return;
    }
    if (q == key_text(Qt::Key_Enter) || q == key_text(Qt::Key_Return)) {
        // The dialog saves every page, this one included, before it closes.
        emit accept();
        return;
    }
    ClearMessage();
    ActionPtr const action = CurrentAction();
    if (!action)
        return;
    QString const s = action->GetEditedShortcutText(false);

    for (int key : {int(Qt::Key_Enter), int(Qt::Key_Return), int(Qt::Key_Tab), int(Qt::Key_Escape)}) {
        if (q.contains(key_text(key))) {
            keySequenceEdit->SetKeySequence(s);
            labelShortcut->setText(tr("Sorry, \"%1\" can't be used as shortcut").arg(q));
            return;
        }
    }
    bool const removal = q.compare(key_text(Qt::Key_Backspace), Qt::CaseInsensitive) == 0
                         || q.compare(key_text(Qt::Key_Delete), Qt::CaseInsensitive) == 0;
    if (removal && !s.isEmpty()) {
        OnDeletePressed();
        return;
    }
    if (q == s)
        return;
    if (q.isEmpty()) {
        keySequenceEdit->SetKeySequence(s);
        return;
    }
    if (action->GetKind() == "menu" && is_modifier_text(q)) {
        labelShortcut->setText(tr("Sorry, shortcut \"%1\" can't be used for menu items").arg(q));
        return;
    }
    if (CheckConflict(q))
        return;
    mModified = true;
    action->SetEditedShortcut(q, false);
    SetCurrentCell(action->GetEditedShortcutText(true));
}

bool DialogPreferencesPageKeyboardShortcuts::CheckConflict(QString const& shortcut)
{
    mRequestedShortcut = shortcut;
    mRequestedPointerType = PointerType::NONE;
    if (radioButtonTouch->isChecked())
        mRequestedPointerType = PointerType::TOUCH;
    else if (radioButtonEraser->isChecked())
        mRequestedPointerType = PointerType::ERASER;
    QString const text = binding_to_text(shortcut, mRequestedPointerType);
    if (text.isEmpty())
        return false;
    for (auto it = mActionsByCategory.constBegin(); it != mActionsByCategory.constEnd(); ++it) {
        for (ActionPtr const& other : it.value()) {
            if (other->GetEditedShortcutText(true) != text)
                continue;
            mConflictActionId = other->GetId();
            labelShortcut->setText(tr("Shortcut \"%1\" is already used in action \"%2\".").arg(text, other->GetName()));
            buttonReplaceShortcut->show();
            return true;
        }
    }
    return false;
}

void DialogPreferencesPageKeyboardShortcuts::OnTypeToggled(QAbstractButton* button, bool on)
{
    if (!on)
        return;
    ActionPtr const action = CurrentAction();
    if (!action)
        return;
    // The binding that changes is the action's own shortcut with the new
    // pointer type, whatever a refused capture left in the editor.
    QString const own = action->GetEditedShortcutText(false);
    {
        QSignalBlocker const block(keySequenceEdit);
        keySequenceEdit->SetKeySequence(own);
    }
    if (CheckConflict(own)) {
        ShowActionShortcut(action);
        return;
    }
    action->SetEditedPointerType(button == radioButtonTouch    ? PointerType::TOUCH
                                 : button == radioButtonEraser ? PointerType::ERASER
                                                               : PointerType::NONE);
    SetCurrentCell(action->GetEditedShortcutText(true));
    keySequenceEdit->setFocus(Qt::OtherFocusReason);
    mModified = true;
}

void DialogPreferencesPageKeyboardShortcuts::OnReplacePressed()
{
    ActionPtr const action = CurrentAction();
    if (!action)
        return;
    ActionPtr holder;
    bool sameCategory = false;
    int holderRow = -1;
    for (auto it = mActionsByCategory.constBegin(); it != mActionsByCategory.constEnd() && !holder; ++it) {
        bool containsCurrent = false;
        for (std::size_t i = 0; i < it.value().size(); ++i) {
            ActionPtr const& candidate = it.value()[i];
            if (candidate == action)
                containsCurrent = true;
            if (!holder && candidate->GetId() == mConflictActionId) {
                holder = candidate;
                holderRow = int(i);
            }
        }
        if (holder)
            sameCategory = containsCurrent;
    }
    if (holder) {
        holder->SetEditedShortcut(QString(), true);
        holder->SetEditedPointerType(PointerType::NONE);
    }
    action->SetEditedShortcut(mRequestedShortcut, false);
    action->SetEditedPointerType(mRequestedPointerType);
    SetCurrentCell(action->GetEditedShortcutText(true));
    if (holder && sameCategory && holderRow != tableWidgetShortcuts->currentRow())
        tableWidgetShortcuts->setItem(holderRow, 1, new QTableWidgetItem(QString()));
    ClearMessage();
    mModified = true;
}

void DialogPreferencesPageKeyboardShortcuts::OnDeletePressed()
{
    ActionPtr const action = CurrentAction();
    if (!action)
        return;
    mModified = true;
    SetCurrentCell(QString());
    action->SetEditedShortcut(QString(), true);
    action->SetEditedPointerType(PointerType::NONE);
    ShowActionShortcut(action);
}

void DialogPreferencesPageKeyboardShortcuts::OnResetCurrentPressed()
{
    ActionPtr const action = CurrentAction();
    if (!action)
        return;
    ClearMessage();
    KeyboardActionManager::GetInstance().ResetActionShortcut(action->GetId());
    SetCurrentCell(action->GetEditedShortcutText(true));
    ShowActionShortcut(action);
    mModified = true;
}

void DialogPreferencesPageKeyboardShortcuts::OnResetAllPressed()
{
    QMessageBox box(QMessageBox::Information, tr("Reset shortcuts"),
                    tr("All shortcuts will be set to the default values."), QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    box.setObjectName("resetShortcutsBox");
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    KeyboardActionManager::GetInstance().ResetAllShortcuts();
    QListWidgetItem* const item = categories->currentItem();
    FillTable(item ? item->text() : QString());
    mModified = true;
}

void DialogPreferencesPageKeyboardShortcuts::UpdateColumnWidth()
{
    tableWidgetShortcuts->setColumnWidth(0, (tableWidgetShortcuts->width() - 10) / 2);
}

void DialogPreferencesPageKeyboardShortcuts::paintEvent(QPaintEvent* event)
{
    UpdateColumnWidth();
    DialogPreferencesPageInterface::paintEvent(event);
}

void DialogPreferencesPageKeyboardShortcuts::resizeEvent(QResizeEvent*)
{
    UpdateColumnWidth();
}

void DialogPreferencesPageKeyboardShortcuts::showEvent(QShowEvent* event)
{
    DialogPreferencesPageInterface::showEvent(event);
    if (!mSplitterSized && splitter->count() >= 2) {
        QList<int> sizes = splitter->sizes();
        // The items' width inside the list's frame, so no item is cut.
        int const left = Scaled(1.25f) + 2 * categories->frameWidth();
        int const right = std::max(0, sizes[0] + sizes[1] - left);
        splitter->setSizes({left, right});
        mSplitterSized = true;
    }
    UpdateColumnWidth();
}
