#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "common/core/dpi_manager.h"

class DialogPreferencesPageInterface;
class ListWidgetOneColumn;
class PainterQtInterface;
class QAbstractButton;
class QDialogButtonBox;
class QFrame;
class QStackedWidget;

// The preferences window: the page list on the left, the chosen page beside
// it, OK and Cancel on the right. It owns no setting: it has the pages load
// once the painter is there, refresh before each showing and save on OK.
class DialogPreferences : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPageCount = 4;
    using Pages = std::array<DialogPreferencesPageInterface*, kPageCount>;
    // Makes the pages, in list order, with the dialog as their parent.
    using PageFactory = std::function<Pages(QWidget* dialog)>;

    // The pages General, Tools, Palette and Keyboard.
    explicit DialogPreferences(QWidget* parent = nullptr, PageFactory const& makePages = PageFactory());
    ~DialogPreferences() override;

    // Hands the painter to the pages; they load once the painter has ended
    // the main-loop pass under way, on the GUI thread.
    void SetPainter(PainterQtInterface* painter);

    ListWidgetOneColumn* GetContents() const { return mContents; }
    QStackedWidget* GetPages() const { return mPages; }
    QDialogButtonBox* GetButtonBox() const { return mButtonBox; }
    // The page at the stack's index, or null.
    DialogPreferencesPageInterface* GetPage(int index) const;

public slots:
    // Refreshes every page, then runs the dialog.
    int exec() override;

private:
    void AddPage(int position, DialogPreferencesPageInterface* page, QString const& icon, QString const& title);
    void OnContentsCurrentRowChanged(int row);
    void OnButtonBoxClicked(QAbstractButton* button);
    // Every page's save in order; false when one failed (its error shown).
    bool SaveAll();
    void AcceptSaved();
    void OnDpiChanged(int oldDpi);
    template <typename F>
    void ForEachPage(F const& function) const;

    PainterQtInterface* mpPainter = nullptr;
    ListWidgetOneColumn* mContents = nullptr;
    QStackedWidget* mPages = nullptr;
    QFrame* mLine = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    DpiManager::Listener mDpiListener;
};
