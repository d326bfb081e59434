// A picture added as a paper texture: any bytes as the PNG file the user
// picks, copied into the "Papers" folder and made a thumbnail of, then the
// folder listed again as the paper window does. What is refused leaves no
// file behind.
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/qt/dialogs/paper_list_model.h"
#include "fuzz_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

FuzzHome<QApplication>* home = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = new FuzzHome<QApplication>("fuzz_paper_texture");
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QDir papers(get_data_location() + "/Papers");
    papers.removeRecursively();
    QDir().mkpath(papers.path());
    QString const path = home->FilePath("Picked.png");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), qint64(size));
    }
    PaperListModel model;
    model.SetIconSize(QSize(56, 56));
    model.Reload();
    int const row = model.AddTexture(path);
    int const files = int(papers.entryList(QDir::Files).size());
    if (row < 0 ? files != 0 : files != 1)
        __builtin_trap();
    PaperListModel again;
    again.SetIconSize(QSize(56, 56));
    again.Reload();
    for (int i = 0; i < again.rowCount(); ++i)
        (void)again.data(again.index(i), Qt::DecorationRole);
    return 0;
}
