#pragma once
// The player's profile in SQLite: coins and their ledger, items, venues, settings, tutorials seen,
// credited grants, objectives' progress, power-ups.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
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

    /// Why a profile file cannot be played on as it is.
    enum class Problem {
        None,
        Damaged,      // not a database, fails its check, has no wallet or holds objects the host did not make
        Newer,        // written by a newer version
        NotAProfile,  // an SQLite file of something else
        ReadOnly,     // the file or its folder cannot be written
        InUse,        // another program holds the profile's write lock
        DiskFull,
        DiskError,
        CannotOpen,
    };

    /// Opens (creating or migrating) the profile at `path`, or ":memory:". A new profile is made with
    /// its starting coins in the same transaction as its tables. A damaged file, one written by a newer
    /// version, or one that cannot be written is left untouched: returns false, and `problem()` and
    /// `error()` say why.
    bool open(const std::string& path, int64_t startingGold = 0, int64_t startingPlatinum = 0);
    /// Opens an in-memory copy of the profile at `path` without writing to the file: play shows the
    /// player's own progress and saves nothing. False when the file cannot be read.
    bool openCopy(const std::string& path);
    bool isOpen() const { return db_ != nullptr; }
    Problem problem() const { return problem_; }
    const std::string& error() const { return error_; }
    static int schemaVersion();
    /// The last `open` made a new profile (there was none at the path).
    bool created() const { return created_; }
    /// Set on open when the balances differ from the sum of the ledger ("" when they agree).
    const std::string& auditError() const { return auditError_; }

    /// How a write ended. Pending: the profile could not take it now; it is kept in memory and written
    /// with the next write that succeeds (or by `retryPending`).
    enum class Write { Done, Pending, Refused, Duplicate, Failed };

    /// Balances, counting credits still pending.
    int64_t gold();
    int64_t platinum();
    /// Adds to both balances and appends one ledger row, in one transaction. Refused (nothing changed)
    /// if either balance would go negative. A credit (no amount below 0) that cannot be written is kept
    /// pending; a debit that cannot be written fails.
    Write addCoins(int64_t goldDelta, int64_t platinumDelta, const std::string& reason, const std::string& source = {});
    /// addCoins that is true only when written now.
    bool changeCoins(int64_t goldDelta, int64_t platinumDelta);
    /// Credits a grant once, keyed by its transaction id: a repeated id is a Duplicate and changes nothing.
    Write creditGrant(const std::string& txnId, int64_t goldDelta, int64_t platinumDelta);
    /// Takes platinum and gives gold in one transaction (the caller checks the rate).
    Write convert(int64_t platinum, int64_t gold, const std::string& source = {});

    /// (category, item id) of every item worn, counting equips still pending.
    std::vector<std::pair<int, int>> equippedItems();
    /// An item's saved state: how many the player owns (an item sold once has 0 or 1) and whether it is worn.
    struct ItemState {
        int64_t owned = 0;
        bool equipped = false;
    };
    ItemState item(int category, int itemId);
    /// Every saved item of a category by id, in one read.
    std::map<int, ItemState> items(int category);
    enum class ItemPurchase { Bought, AlreadyOwned, CannotPay, Failed };
    /// Takes the price, counts the item owned (at most once when `once`) and, with `equip`, makes it the
    /// one worn in its category: one transaction with its ledger row ("item", "item:C:N"); anything but
    /// Bought changes nothing.
    ItemPurchase purchaseItem(int category, int itemId, int64_t goldPrice, int64_t platinumPrice, bool once, bool equip);
    /// Makes an owned item the one worn in its category. Refused when it is not owned; kept pending, like
    /// a setting, when the profile cannot take it now.
    Write equipItem(int category, int itemId);

    /// A real-money purchase the payment side reported: its transaction id, product and platinum.
    struct Payment {
        std::string txnId, product;
        int64_t platinum = 0;
    };
    /// Keeps a finished payment until it is credited; a known transaction id is a Duplicate.
    Write recordPayment(const Payment& payment);
    /// Credits a payment once, keyed by its transaction id in the ledger ("payment:<id>"), and marks it
    /// credited in the same transaction (recording it first if it was not). A repeat is a Duplicate.
    Write creditPayment(const Payment& payment);
    /// Payments recorded and not yet credited, oldest first (those pending in memory included).
    std::vector<Payment> uncreditedPayments();
    bool paymentCredited(const std::string& txnId);
    /// The payment is written in a profile on disk (recorded or credited; not only pending in memory), so
    /// that it survives the app: only then may the payment side be told it is finished.
    bool paymentKept(const std::string& txnId);

    /// A venue's saved state; a venue never saved has every flag false.
    struct VenueState {
        bool purchased = false, challengeUnlocked = false, challengeComplete = false;
    };
    VenueState venue(int venueId);
    enum class VenuePurchase { Bought, AlreadyOwned, CannotPay, Failed };
    /// Takes the price and marks the venue purchased, in one transaction; anything but Bought changes nothing.
    VenuePurchase purchaseVenue(int venueId, int64_t goldPrice, int64_t platinumPrice);
    /// Progress writes: kept pending, like credits, when the profile cannot take them now.
    Write setVenueChallenge(int venueId, bool unlocked, bool complete);
    /// A win of a venue's challenge, keyed by `key` (the challenge's session): marks it won and, when it had
    /// not been won before, credits `gold` and one of each reward item, in one transaction. A key seen before
    /// is a Duplicate and changes nothing. `firstWin` says whether the reward was credited now.
    Write winChallenge(int venueId, const std::string& key, int64_t gold, const std::vector<std::pair<int, int>>& items,
                       bool* firstWin = nullptr);

    std::string setting(const std::string& key, const std::string& fallback = {});
    Write setSetting(const std::string& key, const std::string& value);
    bool tutorialSeen(const std::string& pageId);
    Write setTutorialSeen(const std::string& pageId);

    // ---- Objectives -------------------------------------------------------------------------------
    struct MissionState {
        int venue = 0, mission = 0;
        int64_t progress = 0;
        bool completed = false, failed = false;
    };
    /// Every objective the profile holds a row for.
    std::vector<MissionState> missions();
    /// How many of a venue's objectives numbered below `below` are completed.
    int completedMissions(int venueId, int below);
    Write setMissionProgress(int venueId, int missionId, int64_t progress);
    /// Credits the reward once (keyed "mission:<venue>:<mission>") and marks the objective completed at
    /// `progress`, in one transaction; kept pending like any credit. A reward credited before is a
    /// Duplicate (the mark is made all the same).
    Write completeMission(int venueId, int missionId, int64_t progress, int64_t gold, int64_t platinum);
    /// Marks an objective failed unless it is completed.
    Write failMission(int venueId, int missionId);
    struct MissionSave {
        int missionId = 0;
        int64_t progress = 0;           // written unless the objective is completed
        std::optional<bool> failed;     // written unless completed, when given
        std::optional<int64_t> total;   // the running amount, when given
    };
    /// A venue's progress in one transaction. Not kept pending: the caller keeps it and saves it again.
    Write saveMissionProgress(int venueId, const std::vector<MissionSave>& rows);
    /// The running amount of an objective as saved ("" when none was), unchecked: the caller judges it.
    std::string missionTotal(int venueId, int missionId);

    // ---- Power-ups --------------------------------------------------------------------------------
    static constexpr int64_t kMaxPowerups = 1'000'000'000;
    struct PowerupState {
        int64_t owned = 0;
        bool active = false;
        bool damaged = false;  // the saved count is not a whole number from 0 to kMaxPowerups: not used
    };
    PowerupState powerup(int itemId);
    /// What a write does when the profile cannot take it now.
    enum class IfBusy : uint8_t { Keep, Drop };
    /// Adds to the counts owned in one transaction; with a `key`, once for that key ("round:7:powerups"):
    /// a repeat is a Duplicate. A damaged count, or one the add would take past the limit, takes nothing
    /// and is listed in `untouched`. A write the profile cannot take now is kept pending (with its key)
    /// unless `Drop` says the caller asks again later; the same key asked again meanwhile is a Duplicate.
    Write addPowerups(const std::map<int, int64_t>& counts, const std::string& key = {}, std::vector<int>* untouched = nullptr,
                      IfBusy ifBusy = IfBusy::Keep);
    /// Switches power-ups on or off for the next round, in one transaction.
    Write setPowerupSwitches(const std::vector<std::pair<int, bool>>& switches);
    /// Switches off every power-up the player no longer owns.
    Write clearEmptyPowerupSwitches();
    /// Takes one of each switched-on power-up, with a sound count, that `takes` accepts, in one
    /// transaction (the last one of a kind is switched off as it goes); the ids taken, or none when the
    /// profile could not be written.
    std::optional<std::set<int>> takeSwitchedOnPowerups(const std::function<bool(int)>& takes);

    // ---- Counted ids --------------------------------------------------------------------------------
    /// Takes the next number of a counter kept in the profile (the rounds started, "rounds_started"), read
    /// and moved on in one transaction, so that two programs on one profile never take the same number.
    struct Counted {
        std::optional<int64_t> number;  // none: the profile could not count
        std::optional<std::string> damaged;  // the counter as saved, when it is not a number from 0 to `max`
    };
    Counted takeNumber(const std::string& counter, int64_t max);

    // ---- Clocks ------------------------------------------------------------------------------------
    /// Deadlines that run while the app is closed ("rest", "minigame:0"), in milliseconds since the epoch.
    /// None: no clock of that name, or one saved as something other than a whole number (damage).
    std::optional<int64_t> clockEnd(const std::string& name);
    /// Sets (or with none, clears) a deadline; kept pending, like a setting, when the profile cannot take it.
    Write setClockEnd(const std::string& name, std::optional<int64_t> endsAt);
    /// Takes one power-up and sets a deadline in one transaction. Refused (nothing changed) when none is
    /// owned; not kept pending.
    Write usePowerupOnClock(int itemId, const std::string& name, std::optional<int64_t> endsAt);
    /// Pays platinum to end a clock now: the debit's ledger row carries `key`, and the clock is cleared, in
    /// one transaction. A key paid before is a Duplicate (nothing taken; the clock is cleared all the same);
    /// too little platinum is Refused. Not kept pending.
    Write payToEndClock(const std::string& name, int64_t platinum, const std::string& key, const std::string& reason);

    // ---- Minigames ---------------------------------------------------------------------------------
    bool minigamePurchased(int minigameId);
    /// Takes the price and marks the minigame bought, in one transaction with its ledger row
    /// ("minigame:N"). One bought before is a Duplicate; too little money is Refused.
    Write purchaseMinigame(int minigameId, int64_t gold, int64_t platinum);

    /// Writes kept in memory because the profile could not take them.
    size_t pendingWrites() const { return pending_.size(); }
    /// Tries to write what is pending (at most every `retryInterval`, unless `now`); true when nothing is left.
    bool retryPending(bool now = false);
    /// Why the last write failed; "" once a write has succeeded since.
    const std::string& writeError() const { return writeError_; }
    Problem writeProblem() const { return writeProblem_; }
    /// How long a write waits for another program's lock before it is kept pending (or fails).
    void setWriteWait(std::chrono::milliseconds wait);
    std::chrono::milliseconds retryInterval{500};

private:
    // Raw SQL is the profile's own: every area writes through the typed calls above. Tests reach it
    // through ProfileSql (tests/host/profile_sql.h) to plant damage and read what was written.
    friend class ProfileSql;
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
    Write applyPowerups(const std::map<int, int64_t>& counts, const std::string& key, std::vector<int>* untouched);

    struct Pending {
        int64_t gold = 0, platinum = 0;  // what the write adds to the balances
        std::function<Write()> apply;    // runs inside a transaction
    };
    bool fail(Problem problem, const std::string& why);
    bool openDatabase(const std::string& path, int64_t startingGold, int64_t startingPlatinum);
    bool migrate(int64_t startingGold, int64_t startingPlatinum);
    bool audit();
    /// "" when the schema holds exactly what the host's migrations make at its version, else what differs.
    std::string foreignObjects();
    void noteError();
    std::string describeError(const std::string& path) const;
    Problem classify() const;
    Write applyCoins(int64_t goldDelta, int64_t platinumDelta, const std::string& reason, const std::string& source);
    Write applyGrant(const std::string& txnId, int64_t goldDelta, int64_t platinumDelta);
    /// Runs `body` in a transaction after what is pending; a write that could not be made is kept
    /// pending when `keep` (with the balance change it makes), else fails.
    Write write(std::function<Write()> body, bool keep, int64_t gold = 0, int64_t platinum = 0);
    bool pendingGrant(const std::string& txnId) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string error_, auditError_, writeError_;
    Problem problem_ = Problem::None, writeProblem_ = Problem::None;
    bool created_ = false;
    int lastCode_ = 0;  // extended result code of the last failed statement
    std::string lastMessage_;
    int lastErrno_ = 0;  // the system's errno behind it, where there was one
    std::vector<Pending> pending_;
    std::vector<std::string> pendingGrantIds_;
    // Progress waiting to be written, so that reads show it meanwhile.
    std::map<std::string, std::string> pendingSettings_;
    std::set<std::string> pendingTutorials_;
    std::map<int, std::pair<bool, bool>> pendingChallenges_;  // venue id: unlocked, complete
    std::map<int, int> pendingEquips_;                        // category: item id worn
    std::vector<Payment> pendingPayments_;                    // recorded, not yet written
    std::vector<std::string> pendingPaymentCredits_;          // credited, not yet written
    std::map<int, int64_t> pendingPowerups_;                  // item id: added, not yet written
    std::set<std::string> pendingKeys_;                       // keyed writes waiting: asked again, still once
    std::map<std::string, std::optional<int64_t>> pendingClocks_;  // name: deadline (none: cleared)
    bool applyClock(const std::string& name, std::optional<int64_t> endsAt);
    Write applyPaymentCredit(const Payment& payment);
    void clearPending();
    int64_t pendingGold_ = 0, pendingPlatinum_ = 0;
    std::chrono::steady_clock::time_point nextRetry_{};
    std::chrono::milliseconds writeWait_{40};
};

}  // namespace kap
