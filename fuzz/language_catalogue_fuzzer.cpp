// Language catalogues as the update hands them over: any bytes checked and
// stored by the language list, which reads them with the translator where
// they lie in memory. A catalogue that names the entry's code and version
// is written into the run's own language folder.
#include "fuzz_home.h"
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
    FuzzHome<QCoreApplication> home{"fuzz_language_catalogue"};
    std::unique_ptr<Language> language = std::make_unique<Language>();
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    state = new State;
    QDir().mkpath(state->home.FilePath("data/Languages"));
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
