#include "common/qt/dialogs/dialog_tutorial.h"

#include <QWidget>

#include "common/core/messages.h"
#include "parameters/exec_in_thread.h"
#include "settings/application_info.h"

DialogTutorial::DialogTutorial(QWidget* parent) : QObject(parent)
{
    setObjectName("DialogTutorial");
}

QString DialogTutorial::GetText()
{
    return tr("Welcome to %1.\n\n"
              "Choose a tool in the Tools panel and a color in the Color panel, then paint on the canvas. "
              "The Layers panel adds wet layers and shows or hides them. "
              "The Tab key hides all panels and brings them back.")
        .arg(ApplicationInfoBase::GetProductName());
}

void DialogTutorial::Display()
{
    Display(false);
}

void DialogTutorial::Display(bool)
{
    // Queued, so that the window that asks finishes showing first.
    exec_in_thread(thread(), [] { show_info(GetText()); }, false, "");
}
