#include "common/qt/preferences/dialog_preferences.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/core/messages.h"
#include "common/painter/painter_qt_interface.h"
#include "common/qt/preferences/dialog_preferences_page_general.h"
#include "common/qt/preferences/dialog_preferences_page_keyboard_shortcuts.h"
#include "common/qt/preferences/dialog_preferences_page_palette.h"
#include "common/qt/preferences/dialog_preferences_page_tools.h"
#include "common/qt/preferences/preferences_icons.h"
#include "common/qt/toolkit/list_widget_one_column.h"
#include "parameters/exec_in_thread.h"

namespace {

constexpr int kItemWidth = 64;
constexpr int kItemHeight = 70;

DialogPreferences::Pages make_standard_pages(QWidget* dialog)
{
    return {new DialogPreferencesPageGeneral(dialog), new DialogPreferencesPageTools(dialog),
            new DialogPreferencesPagePalette(dialog), new DialogPreferencesPageKeyboardShortcuts(dialog)};
}

// value * to / from, rounded half away from zero.
int scaled(int value, int from, int to)
{
    return int(std::round(float(value) * float(to) / float(from)));
}

} // namespace

DialogPreferences::DialogPreferences(QWidget* parent, PageFactory const& makePages)
    : QDialog(parent)
{
    register_preferences_icons();
    setObjectName("DialogPreferences");
    setWindowTitle(tr("Preferences"));
    resize(580, 500);
    setMaximumSize(10000, 10000);

    mContents = new ListWidgetOneColumn(this);
    mContents->setObjectName("contents");
    mContents->setViewMode(QListView::IconMode);
    mContents->setIconSize(QSize(48, 48));
    mContents->setSpacing(10);
    mContents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mContents->setMovement(QListView::Static);
    mContents->setLayoutMode(QListView::SinglePass);
    mContents->setResizeMode(QListView::Adjust);
    mContents->setSortingEnabled(false);

    mPages = new QStackedWidget(this);
    mPages->setObjectName("pages");
    mPages->setFocusPolicy(Qt::NoFocus);

    mLine = new QFrame(this);
    mLine->setObjectName("line");
    mLine->setFrameShape(QFrame::VLine);
    mLine->setFrameShadow(QFrame::Sunken);

    mButtonBox = new QDialogButtonBox(Qt::Vertical, this);
    mButtonBox->setObjectName("buttonBox");
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mButtonBox->setFocusPolicy(Qt::StrongFocus);

    auto* const layout = new QHBoxLayout(this);
    layout->addWidget(mContents);
    layout->addWidget(mPages, 1);
    layout->addWidget(mLine);
    layout->addWidget(mButtonBox);

    connect(mContents, &QListWidget::currentRowChanged, this, &DialogPreferences::OnContentsCurrentRowChanged);
    connect(mButtonBox, &QDialogButtonBox::clicked, this, &DialogPreferences::OnButtonBoxClicked);

    mPages->setCurrentIndex(-1);
    Pages const pages = makePages ? makePages(this) : make_standard_pages(this);
    char const* const titles[kPageCount] = {QT_TR_NOOP("General"), QT_TR_NOOP("Tools"), QT_TR_NOOP("Palette"),
                                            QT_TR_NOOP("Keyboard")};
    char const* const icons[kPageCount] = {":/icons/preferences/general.png", ":/icons/preferences/tools.png",
                                           ":/icons/preferences/palette.png",
                                           ":/icons/preferences/keyboard_shortcuts.png"};
    for (int i = 0; i < kPageCount; ++i)
        AddPage(i, pages[i], icons[i], tr(titles[i]));
    // The Keyboard page confirms or cancels from its shortcut editor; a
    // confirmation saves every page, as OK does.
    if (DialogPreferencesPageInterface* const keyboard = GetPage(3)) {
        connect(keyboard, &DialogPreferencesPageInterface::accept, this, &DialogPreferences::AcceptSaved);
        connect(keyboard, &DialogPreferencesPageInterface::cancel, this, &QDialog::reject);
    }
    setMinimumHeight(680);
    // The page names and the pages' texts whole, in the style sheet's fonts
    // and in any language.
    ensurePolished();
    int widest = kItemWidth;
    for (int i = 0; i < mContents->count(); ++i)
        widest = std::max(widest, mContents->fontMetrics().horizontalAdvance(mContents->item(i)->text()) + 12);
    for (int i = 0; i < mContents->count(); ++i)
        mContents->item(i)->setSizeHint(QSize(widest, kItemHeight));
    mContents->ScaleItemSizes(DpiManager::GetInstance().GetCurrentDpi());
    setMinimumWidth(std::max(580, layout->totalMinimumSize().width()));
    mContents->setCurrentRow(0);

    QPointer<DialogPreferences> self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int oldDpi, int) {
        if (self)
            self->OnDpiChanged(oldDpi);
    }, true);
}

DialogPreferences::~DialogPreferences()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

DialogPreferencesPageInterface* DialogPreferences::GetPage(int index) const
{
    return qobject_cast<DialogPreferencesPageInterface*>(mPages->widget(index));
}

template <typename F>
void DialogPreferences::ForEachPage(F const& function) const
{
    for (int i = 0; i < mPages->count(); ++i)
        if (DialogPreferencesPageInterface* const page = GetPage(i))
            function(page);
}

void DialogPreferences::AddPage(int position, DialogPreferencesPageInterface* page, QString const& icon,
                                QString const& title)
{
    auto* const item = new QListWidgetItem(QIcon(icon), title);
    item->setSizeHint(QSize(kItemWidth, kItemHeight));
    mContents->insertItem(position, item);
    mPages->insertWidget(position, page);
}

void DialogPreferences::SetPainter(PainterQtInterface* painter)
{
    mpPainter = painter;
    ForEachPage([painter](DialogPreferencesPageInterface* page) { page->SetPainter(painter); });
    if (!painter)
        return;
    QPointer<DialogPreferences> self(this);
    QThread* const gui = thread();
    // Through the painter thread first, so the pages load only after the
    // painter's pass under way.
    painter->ExecBeforeMainLoop([self, gui] {
        exec_in_thread(gui, [self] {
            if (self)
                self->ForEachPage([](DialogPreferencesPageInterface* page) { page->LoadSettings(); });
        }, true, "");
    }, true);
}

int DialogPreferences::exec()
{
    ForEachPage([](DialogPreferencesPageInterface* page) { page->UpdateBeforeShow(); });
    return QDialog::exec();
}

void DialogPreferences::OnContentsCurrentRowChanged(int row)
{
    mPages->setCurrentIndex(row);
}

void DialogPreferences::OnButtonBoxClicked(QAbstractButton* button)
{
    if (button == mButtonBox->button(QDialogButtonBox::Ok))
        AcceptSaved();
    else if (button == mButtonBox->button(QDialogButtonBox::Cancel))
        reject();
}

bool DialogPreferences::SaveAll()
{
    for (int i = 0; i < mPages->count(); ++i) {
        DialogPreferencesPageInterface* const page = GetPage(i);
        if (!page)
            continue;
        try {
            page->SaveSettings();
        } catch (std::exception const& e) {
            // The pages before it are saved; the dialog stays open so the
            // user can try again or cancel.
            show_error(QString::fromStdString(e.what()));
            return false;
        }
    }
    return true;
}

void DialogPreferences::AcceptSaved()
{
    if (SaveAll())
        accept();
}

void DialogPreferences::OnDpiChanged(int oldDpi)
{
    if (oldDpi <= 0)
        return;
    int const newDpi = DpiManager::GetInstance().GetCurrentDpi();
    auto grow = [&](int value) { return std::max(1, scaled(value, oldDpi, newDpi)); };

    // The size is taken before the minimum grows, which would push it along.
    QSize current = size();
    QSize minimum = minimumSize();
    if (minimum.width() > 0)
        minimum.setWidth(grow(minimum.width()));
    if (minimum.height() > 0)
        minimum.setHeight(grow(minimum.height()));
    if (current.width() >= 1)
        current.setWidth(grow(current.width()));
    if (current.height() >= 1)
        current.setHeight(grow(current.height()));
    setMinimumSize(minimum);
    resize(current);

    QSize icon = mContents->iconSize();
    if (icon.width() > 0)
        icon.setWidth(grow(icon.width()));
    if (icon.height() > 0)
        icon.setHeight(grow(icon.height()));
    mContents->setIconSize(icon);

    int const spacing = mContents->spacing();
    if (spacing > 0)
        mContents->setSpacing(grow(spacing));
    else if (spacing < 0)
        mContents->setSpacing(std::min(-1, scaled(spacing, oldDpi, newDpi)));

    mContents->ScaleItemSizes(oldDpi);
}
