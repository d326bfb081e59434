// The window's reading of the command line.

#include "common/qt/main_window/main_window.h"

#include <QPointer>
#include <QTimer>

#include "common/core/messages.h"
#include "common/painter/painter.h"
#include "common/qt/main_window/command_line.h"
#include "debug/dbg.h"

void MainWindow::ParseArgs(QStringList const& arguments)
{
    CommandLine const options = parse_command_line(arguments);
    mStartupFile = options.startupFile;
    if (!options.otherFiles.isEmpty()) {
        // Told once the window is up and the first file's open began;
        // posted, so that the work queued behind it does not wait for the box.
        QString const text = tr("Only one file is opened at start: '%1'.\n\nNot opened: '%2'.")
                                 .arg(options.startupFile, options.otherFiles.join("', '"));
        RequirePainterCoreInitialized([text] { QTimer::singleShot(0, [text] { show_info(text); }); });
    }
    if (options.disableDebug)
        Dbg::GetInstance().SetEnabled(false);
    auto* const painter = dynamic_cast<Painter*>(mPainter);
    if (!painter)
        return;
    if (options.engine != AquarelleEngineType::ENGINE_NONE) {
        // The painter core may still be in the making: the family changes on
        // the painter thread before its first pass, ahead of any replay.
        AquarelleEngineType::Enum const engine = options.engine;
        painter->ExecBeforeMainLoop([painter, engine] { painter->UseEngine(engine); }, true);
    }
    if (options.replayMouse) {
        mReplayAtStart = true;
        QPointer<MainWindow> self(this);
        QString const file = options.replayFile;
        painter->ExecBeforeMainLoop([self, painter, file] {
            if (!self)
                return;
            // The window's end of the replay runs on the GUI thread.
            QObject::connect(painter, &PainterQtInterface::ReplayMouseFinished, self.data(), [self, painter] {
                if (!self)
                    return;
                if (painter->GetStrokeSession()->GetReplay().Failed())
                    self->mExitCode = 1;
                self->mCloseConfirmed = true;
                self->close();
            });
            painter->ReplayMouse(file);
        }, true);
    }
}
