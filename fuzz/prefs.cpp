// The save file: any bytes at "prefs.json" must load without a crash, keep what can be read, and
// leave a clean file that reads back as exactly what was kept, with the damaged bytes set aside.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "FuzzSupport.h"
#include "platform/prefs/FilePreferenceStore.h"

using namespace mirabelto;
using mirabelto::fuzz::Scratch;

namespace {
std::string readAll(const std::filesystem::path& file_) {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const std::string_view text = fuzz::Text(data_, size_);

    // The parsing entry: what was kept writes out as a file that reads back clean and the same.
    PreferenceStore::Entries entries;
    FilePreferenceStore::LoadReport report;
    FilePreferenceStore::Extras extras;
    // The store does not read a file past its size limit at all: damaged, nothing kept.
    if (text.size() <= std::size_t(FilePreferenceStore::MaxFileBytes))
        FilePreferenceStore::Parse(text, entries, report, &extras);
    else
        report.damaged = true;
    const std::string clean = FilePreferenceStore::Serialize(entries, extras);
    PreferenceStore::Entries again;
    FilePreferenceStore::LoadReport againReport;
    FilePreferenceStore::Extras againExtras;
    FilePreferenceStore::Parse(clean, again, againReport, &againExtras);
    MIRABELTO_FUZZ_CHECK(!againReport.damaged);
    MIRABELTO_FUZZ_CHECK(FilePreferenceStore::Serialize(again, againExtras) == clean);

    // The store on disk: the same entries, and a damaged file kept aside byte for byte.
    const auto folder = Scratch::Get().Path() / "save";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    Scratch::Get().Write("save/prefs.json", text);
    {
        FilePreferenceStore store(folder);
        MIRABELTO_FUZZ_CHECK(store.Loaded().damaged == report.damaged);
        MIRABELTO_FUZZ_CHECK(FilePreferenceStore::Serialize(store.AllEntries(), extras) == clean);
        if (report.damaged) {
            MIRABELTO_FUZZ_CHECK(!store.Loaded().setAsidePath.empty());
            MIRABELTO_FUZZ_CHECK(readAll(store.Loaded().setAsidePath) == text);
            MIRABELTO_FUZZ_CHECK(readAll(store.FilePath()) == clean);
        } else {
            MIRABELTO_FUZZ_CHECK(readAll(store.FilePath()) == text);
        }
    }
    return 0;
}
