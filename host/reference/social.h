#pragma once
// The social bridges: stand in for the platform's social network (login, friends' scores, gift requests,
// achievement publishing) and its short-message service (posts). Each request is answered later, after
// a short delay, on the frame receiver, as the platform's services answer: MsgLoginFacebook,
// MsgFacebookLeaderboardScores, MsgFacebookAchievement, MsgTweetStatus.
//
// Tests inject the next answer with `setNextOutcome` (Succeed, Fail, Cancel, NoNetwork, NoAnswer). Only a
// login that succeeded is reported as a login change: a failed, cancelled, unreachable or unanswered
// login (the last one given up after `setTimeout`) sends no MsgLoginFacebook, so no screen can show it
// as a success or as a logout, and a second toggle while one is under way adds nothing.
//
// No secret is kept: the simulated network hands out no token, the profile keeps only whether the
// player is logged in, and no console line carries more than a friend's name. What the network gives
// back is outside input: friends come from a data file whose names are checked as text, and a friend's
// id is only ever looked up, never made part of a file path.
#include <cstdint>
#include <string>
#include <vector>

#include "host/messages.h"
#include "host/reference/host_core.h"

namespace kap {

class Console;

/// One friend of the simulated network, as its data file gives it.
struct Friend {
    std::string id, name;
    double score = 0;
    std::string picture;  // the image its place in the file gives ("": the default picture)
};

/// The friends' data file: a bad row is reported and left out.
std::vector<Friend> loadFriendTable(const std::string& file, Console& console);

class SocialBridge {
public:
    enum class Outcome { Succeed, Fail, Cancel, NoNetwork, NoAnswer };

    explicit SocialBridge(HostCore& core) : core_(core) {}

    void setFriends(std::vector<Friend> friends) { friends_ = std::move(friends); }
    void setNextOutcome(Outcome o) { next_ = o; }
    void setDelay(double seconds) { delay_ = seconds; }
    /// How long a request with no answer is waited for before it is given up.
    void setTimeout(double seconds) { timeout_ = seconds; }

    bool loggedIn() const;
    bool loginPending() const { return loginPending_; }
    /// Logs in when logged out, out when logged in; the outcome arrives as MsgLoginFacebook.
    void toggleLogin();
    /// Friends' best scores, highest first (ties by name), as MsgFacebookLeaderboardScores.
    void requestScores();
    /// The picture of a friend: a known id's own, any other the default.
    std::string profilePicture(const std::string& id) const;
    void sendGift(const std::string& id);
    void publishAchievement(const std::string& id);
    void post(const std::string& text, const std::string& imagePath);

    static constexpr const char* kDefaultPicture = "gfx/menu/social/profile_default";

private:
    enum class Request { Login, Scores, Gift, Achievement, Post };
    static Task answer(SocialBridge* self, Request request, Outcome outcome, std::string subject);
    void settle(Request request, Outcome outcome, const std::string& subject);
    void start(Request request, std::string subject = {});
    const Friend* findFriend(const std::string& id) const;
    static const char* describe(Outcome o);

    HostCore& core_;
    std::vector<Friend> friends_;
    Outcome next_ = Outcome::Succeed;
    double delay_ = 0.6, timeout_ = 8;
    bool loginPending_ = false;
};

}  // namespace kap
