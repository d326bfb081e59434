#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <typeinfo>

#include "common/qt/main_window_rig.h"
#include "common/qt/preferences/dialog_preferences_page_keyboard_shortcuts.h"
#include "common/qt/toolkit/general_style.h"
#include "common/qt/toolkit/key_sequence_edit.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/stylesheet_manager.h"
#include "parameters/scoped_guard.h"
#include "common/qt/timeline/timeline_dock.h"
#include "settings/application_info.h"

namespace {

QString name_of(QWidget const* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += " " + w->objectName();
    return name;
}

// Where a widget sits: its ancestors' names up to the dock or dialog.
QString path_of(QWidget const* w, QWidget const* root)
{
    QStringList names;
    for (QWidget const* p = w; p && p != root; p = p->parentWidget())
        if (!p->objectName().isEmpty() || p == w)
            names.prepend(p->objectName().isEmpty() ? name_of(p) : p->objectName());
    return names.join("/");
}

QString plain(QString text)
{
    // A mnemonic's ampersand is not drawn; a doubled one is.
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

int widest_line(QFontMetrics const& metrics, QString const& text)
{
    int widest = 0;
    for (QString const& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The text of a label, button, box or list row that its box cuts, and the
// widgets that lie over a sibling or past their parent's edge.
class FitChecker
{
public:
    QStringList faults;

    void Check(QWidget* root, QString const& where)
    {
        QApplication::processEvents();
        for (QWidget* const w : root->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow() || w->width() <= 0 || w->height() <= 0)
                continue;
            CheckText(w, root, where);
            CheckPlace(w, root, where);
        }
    }

private:
    void Fault(QWidget const* w, QWidget const* root, QString const& where, QString const& what)
    {
        QString const line = where + ": " + path_of(w, root) + ": " + what;
        if (!faults.contains(line))
            faults << line;
    }

    void CheckText(QWidget* w, QWidget* root, QString const& where)
    {
        QFontMetrics const metrics(w->font());
        auto cut = [&](QString const& text, int needed, int room) {
            if (needed > room)
                Fault(w, root, where, QString("\"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(room));
        };
        if (auto* const label = qobject_cast<QLabel*>(w)) {
            QString const text = label->text();
            if (text.isEmpty() || label->pixmap(Qt::ReturnByValue).isNull() == false)
                return;
            QRect const box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                             -label->margin());
            bool const rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            if (label->wordWrap() || rich) {
                int const height = label->heightForWidth(label->contentsRect().width());
                if (height > label->contentsRect().height())
                    Fault(w, root, where,
                          QString("\"%1\" needs %2 px of height, has %3").arg(text).arg(height).arg(label->contentsRect().height()));
                return;
            }
            int const indent = std::max(0, label->indent());
            cut(text, widest_line(metrics, plain(text)) + indent, box.width());
            int const lines = text.count('\n') + 1;
            if (metrics.height() * lines > box.height() + 2)
                Fault(w, root, where, QString("\"%1\" needs %2 px of height, has %3").arg(text).arg(metrics.height() * lines).arg(box.height()));
            return;
        }
        if (auto* const button = qobject_cast<QAbstractButton*>(w)) {
            QString const text = plain(button->text());
            if (text.isEmpty())
                return;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            int const icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            QStyle::SubElement element = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(button))
                element = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(button))
                element = QStyle::SE_RadioButtonContents;
            else if (!qobject_cast<QPushButton*>(button))
                return;
            QRect const room = button->style()->subElementRect(element, &option, button);
            cut(text, metrics.horizontalAdvance(text) + icon, room.width());
            return;
        }
        if (auto* const spin = qobject_cast<QAbstractSpinBox*>(w)) {
            QLineEdit const* const edit = spin->findChild<QLineEdit*>();
            if (!edit || !edit->isVisible())
                return;
            QMargins const margins = edit->textMargins();
            // QLineEdit keeps two pixels either side of its text.
            int const room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
            cut(spin->text(), metrics.horizontalAdvance(spin->text()), room);
            return;
        }
        if (auto* const combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            QRect const field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            cut(combo->currentText(), metrics.horizontalAdvance(combo->currentText()), field.width());
            return;
        }
        if (auto* const list = qobject_cast<QListView*>(w)) {
            // Rows drawn by the plain delegate elide what does not fit.
            QAbstractItemModel const* const model = list->model();
            QAbstractItemDelegate const* const delegate = list->itemDelegate();
            if (!model || !delegate || typeid(*delegate) != typeid(QStyledItemDelegate))
                return;
            bool const icons = list->viewMode() == QListView::IconMode;
            int const textMargin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            for (int row = 0; row < std::min(model->rowCount(), 200); ++row) {
                QModelIndex const index = model->index(row, list->modelColumn());
                QRect const rect = list->visualRect(index);
                if (rect.isEmpty() || !list->viewport()->rect().intersects(rect))
                    continue;
                QStyleOptionViewItem option;
                option.initFrom(list);
                option.rect = rect;
                option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
                QString const text = index.data().toString();
                if (text.isEmpty())
                    continue;
                if (icons && list->wordWrap()) {
                    // Wrapped under the icon: no word wider than the row,
                    // and the lines within the row's height.
                    int const room = rect.width() - textMargin;
                    for (QString const& word : text.split(' ', Qt::SkipEmptyParts))
                        cut(word, metrics.horizontalAdvance(word), room);
                    int const lines = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text).height();
                    int const below = rect.height() - list->iconSize().height();
                    if (lines > below)
                        Fault(w, root, where, QString("\"%1\" needs %2 px of height under its icon, has %3").arg(text).arg(lines).arg(below));
                    continue;
                }
                // Under an icon the text has the row's width; beside one,
                // what the delegate asks for.
                int const needed = icons ? metrics.horizontalAdvance(text) + textMargin
                                         : list->itemDelegate()->sizeHint(option, index).width();
                cut(text, needed, std::min(rect.width(), list->viewport()->width() - rect.left()));
            }
        }
    }

    void CheckPlace(QWidget* w, QWidget* root, QString const& where)
    {
        QWidget* const parent = w->parentWidget();
        if (!parent || w == root)
            return;
        // A scroll area's contents move under its viewport on purpose; the
        // pages of a stack lie on each other with one shown.
        if (qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) && parent->objectName() == "qt_scrollarea_viewport")
            return;
        if (!parent->rect().contains(w->geometry()))
            Fault(w, root, where,
                  QString("lies past its parent's edge (%1,%2 %3x%4 in %5x%6)")
                      .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()).arg(parent->width()).arg(parent->height()));
        for (QObject* const object : parent->children()) {
            auto* const sibling = qobject_cast<QWidget*>(object);
            if (!sibling || sibling == w || !sibling->isVisible() || sibling->isWindow())
                continue;
            // Each pair once.
            if (parent->children().indexOf(sibling) < parent->children().indexOf(w))
                continue;
            if (w->geometry().intersects(sibling->geometry()))
                Fault(w, root, where, "lies over " + name_of(sibling));
        }
    }
};

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// The painted frame labels of the timeline's ruler: no stroke of a digit on
// its rightmost column, where a label running past the edge is cut. Nothing
// else is drawn there in the labels' rows at first start (the cursor stands
// at the first frame, no field has keys).
QString ruler_label_cut(QWidget* ruler)
{
    QImage const image = ruler->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return "the ruler paints nothing";
    int const x = image.width() - 1;
    QColor const background = image.pixelColor(x, image.height() / 2 - 2);
    for (int y = image.height() / 2; y < image.height() - 2; ++y)
        if (image.pixelColor(x, y) != background)
            return QString("a label reaches the ruler's right edge (%1 px wide) at row %2").arg(image.width()).arg(y);
    return QString();
}

// A capture on another command of the shortcut the command with the longest
// name and shortcut holds: the message that names both. Returns that
// command's name.
QString show_longest_clash(DialogPreferencesPageKeyboardShortcuts& page)
{
    KeyboardActionManager const& manager = KeyboardActionManager::GetInstance();
    KeyboardActionManager::ActionPtr holder;
    for (QString const& category : manager.GetCategoryList())
        for (KeyboardActionManager::ActionPtr const& action : manager.GetCategories().value(category))
            if (!action->IsHold() && QKeySequence(action->GetEditedShortcutText(true)).count() == 1
                && (!holder || action->GetName().size() + action->GetEditedShortcutText(true).size()
                                   > holder->GetName().size() + holder->GetEditedShortcutText(true).size()))
                holder = action;
    if (!holder)
        return QString();
    for (QString const& category : manager.GetCategoryList()) {
        std::vector<KeyboardActionManager::ActionPtr> const actions = manager.GetCategories().value(category);
        for (std::size_t row = 0; row < actions.size(); ++row) {
            if (actions[row] == holder || actions[row]->IsHold())
                continue;
            QList<QListWidgetItem*> const items = page.categories->findItems(category, Qt::MatchExactly);
            if (items.isEmpty())
                continue;
            page.categories->setCurrentItem(items.front());
            page.tableWidgetShortcuts->setCurrentCell(int(row), 0);
            int const combined = QKeySequence(holder->GetEditedShortcutText(true))[0];
            auto const key = Qt::Key(combined & ~Qt::KeyboardModifierMask);
            auto const modifiers = Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask);
            QTest::keyPress(page.keySequenceEdit, key, modifiers);
            QTest::keyRelease(page.keySequenceEdit, key, modifiers);
            return holder->GetName();
        }
    }
    return QString();
}

} // namespace

// At the first start's size and at the window's minimum, every dock and
// dialog shows its texts whole and no control lies over another.
TEST(MainWindowTextFit, EveryDockAndDialogShowsItsTextsWholeAndNothingOverlaps)
{
    // The program's style and style sheet, as the start-up sets them.
    QString const baseStyle = QApplication::style()->objectName();
    QApplication::setStyle(new GeneralStyle);
    StylesheetManager::GetInstance().Start();
    ScopedGuard restore([baseStyle] {
        StylesheetManager::GetInstance().Stop();
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(baseStyle));
    });
    WindowRig rig;
    Settings().setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore();
    window.showNormal();
    QSize const first = window.size();
    EXPECT_EQ(first.width(), 1270);
    FitChecker checker;
    std::vector<QDockWidget*> docks(window.GetDocks().begin(), window.GetDocks().end());
    docks.push_back(window.GetTimelineDock());
    struct Size
    {
        char const* what;
        QSize size;
    };
    for (Size const& s : {Size{"first start", first}, Size{"minimum", window.minimumSizeHint()}}) {
        window.resize(s.size.expandedTo(window.minimumSize()));
        settle();
        for (QDockWidget* const dock : docks) {
            dock->raise();
            settle();
            if (dock->isVisible())
                checker.Check(dock, QString("%1, %2").arg(s.what, dock->objectName()));
        }
        QWidget* const ruler = window.GetTimelineDock()->findChild<QWidget*>("timeline");
        ASSERT_NE(ruler, nullptr);
        QString const cut = ruler_label_cut(ruler);
        if (!cut.isEmpty())
            checker.faults << QString("%1, the timeline's ruler: %2").arg(s.what, cut);
    }

    // The swatch table takes what its dock gains when the window grows.
    QDockWidget* colors = nullptr;
    for (QDockWidget* const dock : docks)
        if (dock->objectName() == "DockColors")
            colors = dock;
    ASSERT_NE(colors, nullptr);
    QWidget* const swatches = colors->findChild<QWidget*>("colorsView");
    ASSERT_NE(swatches, nullptr);
    window.resize(first);
    colors->raise();
    settle();
    int const dockBefore = colors->height();
    int const swatchesBefore = swatches->height();
    window.resize(1600, 1000);
    settle();
    EXPECT_GT(colors->height(), dockBefore) << "the dock keeps its height in a larger window";
    EXPECT_GT(swatches->height(), swatchesBefore);
    window.resize(first);
    settle();

    // The dialogs the window holds, at their own size and at their minimum.
    QList<QDialog*> dialogs = window.findChildren<QDialog*>();
    for (QDialog* const dialog : dialogs) {
        if (qobject_cast<QFileDialog*>(dialog) || qobject_cast<QMessageBox*>(dialog) || !dialog->objectName().size())
            continue;
        // What opening a paged dialog does: its pages load what they show.
        for (auto* const page : dialog->findChildren<DialogPreferencesPageInterface*>())
            page->UpdateBeforeShow();
        dialog->show();
        settle();
        QSize const own = dialog->size();
        for (Size const& s : {Size{"own size", own}, Size{"minimum", dialog->minimumSizeHint()}}) {
            dialog->resize(s.size.expandedTo(dialog->minimumSize()));
            settle();
            // Each page of a paged dialog.
            QListWidget* const pages = dialog->findChild<QListWidget*>("contents");
            int const count = pages ? pages->count() : 1;
            for (int page = 0; page < count; ++page) {
                if (pages)
                    pages->setCurrentRow(page);
                settle();
                checker.Check(dialog, QString("%1, %2 page %3").arg(s.what, dialog->objectName()).arg(page));
            }
            auto* const keyboard = dialog->findChild<DialogPreferencesPageKeyboardShortcuts*>();
            auto* const stack = keyboard ? qobject_cast<QStackedWidget*>(keyboard->parentWidget()) : nullptr;
            if (pages && stack) {
                pages->setCurrentRow(stack->indexOf(keyboard));
                settle();
                QString const holder = show_longest_clash(*keyboard);
                ASSERT_FALSE(holder.isEmpty()) << "no command holds a shortcut to clash with";
                EXPECT_TRUE(keyboard->labelShortcut->text().contains("is already used in action"))
                    << holder.toStdString() << ": " << keyboard->labelShortcut->text().toStdString();
                checker.Check(dialog, QString("%1, %2 shortcut clash").arg(s.what, dialog->objectName()));
            }
        }
        dialog->hide();
    }
    EXPECT_TRUE(checker.faults.isEmpty()) << checker.faults.size() << " faults:\n"
                                          << checker.faults.join("\n").toStdString();
}
