#include "analyzer/gui/historynotifier.h"

namespace analyzer {

LoadReport HistoryNotifier::Load(const std::filesystem::path& path, bool sorted) {
    LoadReport report = history_.Load(path, sorted);
    emit reloaded();
    return report;
}

}  // namespace analyzer
