// Language catalogues as the update hands them over: any bytes checked and
// stored by the language list, which reads them with the translator where
// they lie in memory. A catalogue that names the entry's code and version
// is written into the run's own language folder.
#include "settings/language.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct State
{
    QTemporaryDir home;
    std::unique_ptr<Language> language;
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    state = new State;
    qputenv("VELLORA_DATA_DIR", state->home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", state->home.filePath("config").toUtf8());
    QDir().mkpath(state->home.filePath("data/Languages"));
    state->language = std::make_unique<Language>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // The bytes are copied: a catalogue read in place must not read past
    // what it was given, and the copy's end is where the sanitizer looks.
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    Language::LangHash const entry{"deutsch", "fuzz.lang", "1.5.2.1", "de", QString()};
    state->language->InstallDownloaded(bytes, entry);
    return 0;
}
