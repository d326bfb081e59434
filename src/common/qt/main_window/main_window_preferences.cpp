#include "common/qt/main_window/main_window.h"

#include "common/painter/painter_qt_interface.h"
#include "common/qt/preferences/dialog_preferences.h"
#include "common/qt/preferences/dialog_preferences_page_general.h"
#include "network/language_update_checker.h"

void MainWindow::createPreferencesDialog()
{
    mDialogPreferences = new DialogPreferences(this);
    connect(mDialogPreferences, &QDialog::accepted, this, &MainWindow::OnPreferencesAccepted);
    connect(mDialogPreferences, &QDialog::accepted, this, [this] {
        if (mPainter)
            mPainter->PreferencesChanged();
    });
    // The General page's language check: never in a run that shows the
    // tutorial, never beside the pass the window started itself.
    if (auto* const general = qobject_cast<DialogPreferencesPageGeneral*>(mDialogPreferences->GetPage(0)))
        general->SetLanguageCheckWindow(this, [this] { return mTutorialShownBefore; }, [this] {
            LanguageUpdateChecker const* const checker = mLanguageUpdateChecker.get();
            return checker && (checker->IsDone() || checker->GetRunningCount() > 0);
        });
}
