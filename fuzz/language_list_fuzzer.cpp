// The list the language update service sends: any bytes parsed as the list,
// its entries offered to the language list as candidates, and the file
// names the update would ask for checked as the update checks them.
#include "fuzz_home.h"
#include "network/language_update_checker.h"
#include "settings/language.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

struct State
{
    FuzzHome<QCoreApplication> home{"fuzz_language_list"};
    std::unique_ptr<Language> language = std::make_unique<Language>();
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    state = new State;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const reply(reinterpret_cast<char const*>(data), int(size));
    std::vector<Language::LangHash> const entries = LanguageUpdateChecker::ParseList(reply);
    std::vector<Language::Lang> candidates;
    std::set<QString> listed;
    for (Language::LangHash const& entry : entries) {
        candidates.push_back(entry.ToLang());
        listed.insert(entry.file_name);
    }
    for (Language::Lang const& update : state->language->FindUpdates(candidates)) {
        // An update is one of the listed entries, never a name made up.
        if (!listed.count(update.file_name))
            __builtin_trap();
        if (Language::IsPlainFileName(update.file_name)
            && (update.file_name.contains('/') || update.file_name.contains('\\') || update.file_name.contains("..")))
            __builtin_trap(); // a name taken as plain stays inside the folder
    }
    return 0;
}
