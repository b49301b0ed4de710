#pragma once
// The player's profile in SQLite: coins, items, venues, settings, tutorials seen, credited grants,
// objectives' progress, power-ups.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace kap {

class ProfileStore {
public:
    ProfileStore() = default;
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    /// Opens (creating or migrating) the profile at `path`, or ":memory:". A damaged file, or one
    /// written by a newer version, is left untouched: returns false and `error()` says why.
    bool open(const std::string& path);
    bool isOpen() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }
    static int schemaVersion();
    /// The last `open` made a new profile (there was none at the path).
    bool created() const { return created_; }

    int64_t gold();
    int64_t platinum();
    /// Adds to both balances in one transaction; refused (false, nothing changed) if either would go negative.
    bool changeCoins(int64_t goldDelta, int64_t platinumDelta);
    /// Credits a grant once: a repeated transaction id changes nothing and returns false.
    bool creditGrant(const std::string& txnId, int64_t goldDelta, int64_t platinumDelta);

    /// (category, item id) of every item worn.
    std::vector<std::pair<int, int>> equippedItems();

    /// A venue's saved state; a venue never saved has every flag false.
    struct VenueState {
        bool purchased = false, challengeUnlocked = false, challengeComplete = false;
    };
    VenueState venue(int venueId);
    enum class VenuePurchase { Bought, AlreadyOwned, CannotPay, Failed };
    /// Takes the price and marks the venue purchased, in one transaction; anything but Bought changes nothing.
    VenuePurchase purchaseVenue(int venueId, int64_t goldPrice, int64_t platinumPrice);
    bool setVenueChallenge(int venueId, bool unlocked, bool complete);

    std::string setting(const std::string& key, const std::string& fallback = {});
    void setSetting(const std::string& key, const std::string& value);
    bool tutorialSeen(const std::string& pageId);
    void setTutorialSeen(const std::string& pageId);

    /// Runs `body` inside BEGIN IMMEDIATE; commits when it returns true, rolls back otherwise.
    bool transaction(const std::function<bool()>& body);
    /// Runs one statement with bound text/number parameters; returns false on error.
    bool exec(const std::string& sql, std::initializer_list<std::string> params = {});
    /// First column of the first row as a number, or nullopt.
    std::optional<int64_t> queryInt(const std::string& sql, std::initializer_list<std::string> params = {});
    std::optional<std::string> queryText(const std::string& sql, std::initializer_list<std::string> params = {});
    sqlite3* handle() { return db_; }
    /// Every row of a query, each column read as a number.
    std::vector<std::vector<int64_t>> queryInts(const std::string& sql, std::initializer_list<std::string> params = {});
    /// Rows changed by the last statement.
    int changes();

private:
    bool fail(const std::string& why);
    sqlite3* db_ = nullptr;
    std::string error_;
    bool created_ = false;
};

}  // namespace kap
