#pragma once
// Raw SQL on a profile, for tests only: planting damage and reading what was written. The host itself
// writes through the profile's typed calls.
#include "host/reference/profile_store.h"

namespace kap {

class ProfileSql {
public:
    explicit ProfileSql(ProfileStore& profile) : p_(profile) {}
    bool exec(const std::string& sql, std::initializer_list<std::string> params = {}) { return p_.exec(sql, params); }
    std::optional<int64_t> queryInt(const std::string& sql, std::initializer_list<std::string> params = {}) {
        return p_.queryInt(sql, params);
    }
    std::optional<std::string> queryText(const std::string& sql, std::initializer_list<std::string> params = {}) {
        return p_.queryText(sql, params);
    }
    std::vector<std::vector<int64_t>> queryInts(const std::string& sql, std::initializer_list<std::string> params = {}) {
        return p_.queryInts(sql, params);
    }
    bool transaction(const std::function<bool()>& body) { return p_.transaction(body); }
    int changes() { return p_.changes(); }
    sqlite3* handle() { return p_.handle(); }

private:
    ProfileStore& p_;
};

inline ProfileSql rawSql(ProfileStore& profile) { return ProfileSql(profile); }

}  // namespace kap
