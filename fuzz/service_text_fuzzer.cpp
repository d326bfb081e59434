// What the maker's services send to be shown: a feedback or publishing
// reply, shown in a message box as a real run shows it, and the update
// announcement page kept in the settings and shown in the update window.
// Any bytes are shown, and each window opens and closes.
#include "common/core/messages.h"
#include "common/qt/online/dialog_update_checker.h"
#include "common/qt/online/service_messages.h"
#include "fuzz_home.h"
#include "network/parser_simple.h"
#include "settings/settings.h"

#include <QApplication>
#include <QTimer>
#include <QMessageBox>

#include <cstddef>
#include <cstdint>

namespace {

FuzzHome<QApplication>* home = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = new FuzzHome<QApplication>("fuzz_service_text");
    // The boxes a real run opens (as install_message_boxes makes them),
    // each closed as soon as it waits for the user.
    set_message_sink([](MessageKind, QString const& title, QString const& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        QTimer::singleShot(0, &box, [&box] { box.done(0); });
        box.exec();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const text = service_reply_text(QByteArray(reinterpret_cast<char const*>(data), int(size)));
    (void)is_readable_service_message(text);
    show_service_message(size % 2 ? OnlineService::Server : OnlineService::Gallery, text);
    {
        Settings settings;
        settings.BeginGroup("update");
        settings.setValue("html", text);
        settings.setValue("menu_item", text.left(64));
        settings.setValue("button_ok", text.left(16));
        settings.setValue("url_ok", text.left(128));
        settings.endGroup();
    }
    DialogUpdateChecker dialog(nullptr);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(0); });
    dialog.Exec(DialogUpdateCheckerMode::Update);
    return 0;
}
