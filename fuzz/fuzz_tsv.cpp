// The data TSVs (texts.tsv, venues.tsv, store.tsv) from any bytes: the input is split at its form feeds into
// the texts, the venues and the store's catalogue (the rest of the input, if any, is the store's tabs). An input whose first byte ends in three set bits goes through the reference host as it starts
// (both files); the others through the venue table's reader alone, which is many times faster. Bad lines
// are reported and left out; the venues that remain keep the rules the screens rely on.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/reference/reference_host.h"
#include "host/reference/store_data.h"
#include "host/reference/venue_data.h"
#include "runtime/runtime.h"

namespace {
std::string dataDir() {
    static const std::string dir = [] {
        // The files are rewritten for every input: in memory where the machine has a tmpfs for it.
        std::filesystem::path tmp = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto d = tmp / ("kap_fuzz_tsv_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        static const std::string made = d.string();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return made;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kap::Runtime runtime(kap::RuntimeConfig{});
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t split = all.find('\f');
    std::string_view texts = all.substr(0, split), venues = split == std::string_view::npos ? "" : all.substr(split + 1);
    size_t split2 = venues.find('\f');
    std::string_view store = split2 == std::string_view::npos ? "" : venues.substr(split2 + 1);
    venues = venues.substr(0, split2);
    size_t split3 = store.find('\f');
    std::string_view tabs = split3 == std::string_view::npos ? "" : store.substr(split3 + 1);
    store = store.substr(0, split3);
    std::ofstream(dataDir() + "/texts.tsv", std::ios::binary | std::ios::trunc) << texts;
    std::ofstream(dataDir() + "/venues.tsv", std::ios::binary | std::ios::trunc) << venues;
    std::ofstream(dataDir() + "/store.tsv", std::ios::binary | std::ios::trunc) << store;
    std::ofstream(dataDir() + "/store_tabs.tsv", std::ios::binary | std::ios::trunc) << tabs;
    // The store list runs over ids 0 to count - 1 and the price rule reads the prices: they must hold.
    auto checkStore = [](const kap::StoreCatalogue& cat) {
        for (size_t c = 0; c < cat.byCategory.size(); ++c)
            for (size_t i = 0; i < cat.byCategory[c].size(); ++i) {
                const kap::StoreItem& r = cat.byCategory[c][i].item;
                if (r.id_ != int(i) || r.category_ != int(c) || r.goldValue_ < 0 || r.platinumValue_ < 0 || r.name_.empty() ||
                    c == size_t(kap::ItemCategory::POWERUP))
                    std::abort();
            }
    };
    auto check = [](const std::vector<kap::VenueData>& table) {
        for (size_t i = 0; i < table.size(); ++i) {
            const kap::VenueData& v = table[i];
            if (v.id != int(i) || v.goldPrice < 0 || v.platinumPrice < 0 || v.unlockAfter == v.id || v.name.empty())
                std::abort();
        }
    };
    if (size > 0 && (data[0] & 7) == 7) {
        kap::HostConfig config;
        config.dataDir = dataDir();
        kap::ReferenceHost host(runtime, config);
        check(host.venueTable());
        for (const auto& v : host.venueTable()) host.getVenueInfo(v.id);
        host.getPlayerVenues();
        host.getLocalizedText("main_menu_title");
        checkStore(host.storeCatalogue());
        for (const auto& tab : host.getStoreCategories())
            for (const auto& r : host.getStoreItems(tab.id)) host.itemLocked(r.category_, r.id_);
    } else {
        check(kap::loadVenueTable(dataDir() + "/venues.tsv", runtime.console));
        checkStore(kap::loadStoreCatalogue(dataDir() + "/store.tsv", dataDir() + "/store_tabs.tsv", runtime.console));
    }
    runtime.console.clear();
    return 0;
}
