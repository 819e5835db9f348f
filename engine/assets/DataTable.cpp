#include "engine/assets/DataTable.h"

#include "engine/assets/JsonFile.h"

namespace mirabelto {

std::shared_ptr<DataTable> DataTable::LoadFile(const std::string& file_, const std::string& path_) {
    (void)path_;
    auto doc = ReadJsonFile(file_);  // logs the file and the reason itself
    if (!doc) return nullptr;
    return std::make_shared<DataTable>(std::move(*doc));
}

}  // namespace mirabelto
