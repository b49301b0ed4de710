/*
 * Stands in for a social network without contacting one: each accepted request sleeps on the
 * scheduler and is then answered with an outcome chosen when it was made. The host facade logs a
 * call and hands it to the bridge, which refuses it at once with a console line or passes it
 * through start and answer to settle. There the outcome becomes a profile change, a console line
 * or a message to the screens. Login state lives in the profile, while friends come from a table
 * checked row by row.
 */
#include "host/reference/social.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/reference/data_table.h"
#include "host/reference/reference_host.h"

namespace kap {

namespace {
constexpr int kFriendPictures = 8;  // friend_1 .. friend_8 in the art manifest

/// A name shown as text: printable, not empty, of a sensible length.
bool plainName(const std::string& s) {
    // The bytes are taken as unsigned because a signed char would make those of UTF-8 letters
    // negative, and so below 0x20. The limit of 40 counts bytes, not letters.
    return !s.empty() && s.size() <= 40 && std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}
}  // namespace

std::vector<Friend> loadFriendTable(const std::string& file, Console& console) {
    std::vector<Friend> out;
    // A returned text is the reason a row is refused, and the empty verdict accepts it. The row is
    // added only after every check, so a refused one leaves nothing in the list.
    data::read(data::kFriends, file, console, [&](const data::Row& f) -> data::Verdict {
        if (!plainName(f[0])) return "id '" + f[0] + "' must be printable and at most 40 characters";
        if (!plainName(f[1])) return "the name must be printable and at most 40 characters";
        auto score = data::number(f[2], 0, 1e9);
        if (!score) return "score '" + f[2] + "' is not a number from 0 to 1000000000";
        for (const Friend& other : out)
            if (other.id == f[0]) return "id '" + f[0] + "' is listed twice";
        // The place counts accepted rows, so a refused row uses up no picture. The third friend
        // accepted gets friend_3; the ninth gets an empty path, which profilePicture turns into
        // the default.
        const int place = int(out.size()) + 1;
        out.push_back({f[0], f[1], *score, place <= kFriendPictures ? fmt::format("gfx/menu/social/friend_{}", place) : ""});
        return {};
    });
    return out;
}

const char* SocialBridge::describe(Outcome o) {
    switch (o) {
        case Outcome::Fail: return "the network refused it";
        case Outcome::Cancel: return "cancelled";
        case Outcome::NoNetwork: return "no network";
        case Outcome::NoAnswer: return "no answer, given up";
        case Outcome::Succeed: break;
    }
    return "done";
}

bool SocialBridge::loggedIn() const { return core_.profile.setting("social_login", "0") == "1"; }

const Friend* SocialBridge::findFriend(const std::string& id) const {
    for (const Friend& f : friends_)
        if (f.id == id) return &f;
    return nullptr;
}

std::string SocialBridge::profilePicture(const std::string& id) const {
    const Friend* f = findFriend(id);
    return f && !f->picture.empty() ? f->picture : kDefaultPicture;
}

void SocialBridge::start(Request request, std::string subject) {
    // A chosen outcome serves one request: taking it puts Succeed back for the next. Calls refused
    // before they reach here leave it waiting.
    const Outcome outcome = std::exchange(next_, Outcome::Succeed);
    core_.rt.sched.spawn(answer(this, request, outcome, std::move(subject)));
}

// The subject is taken by value so that the coroutine keeps its own copy while it sleeps. The
// bridge is held by pointer and must still exist when the sleep ends.
Task SocialBridge::answer(SocialBridge* self, Request request, Outcome outcome, std::string subject) {
    // The network answers after a while, or, with no answer, the request is given up after the timeout.
    co_await sleepFor(outcome == Outcome::NoAnswer ? self->timeout_ : self->delay_);
    self->settle(request, outcome, subject);
}

void SocialBridge::toggleLogin() {
    // The answer flips whatever login state it finds, so a second toggle under way would undo the
    // first.
    if (loginPending_) {
        core_.rt.console.print("toggleFacebook: a login is already under way");
        return;
    }
    loginPending_ = true;
    start(Request::Login);
}

void SocialBridge::requestScores() {
    if (!loggedIn()) {
        core_.rt.console.print("getFBHigscores: not logged in; no scores");
        return;
    }
    start(Request::Scores);
}

void SocialBridge::sendGift(const std::string& id) {
    if (!findFriend(id)) {
        core_.rt.console.print("sendGiftRequest: no friend with that id");
        return;
    }
    start(Request::Gift, id);
}

void SocialBridge::publishAchievement(const std::string& id) { start(Request::Achievement, id); }

void SocialBridge::post(const std::string& text, const std::string& /*imagePath*/) { start(Request::Post, text); }

void SocialBridge::settle(Request request, Outcome outcome, const std::string& subject) {
    auto& console = core_.rt.console;
    auto& sched = core_.rt.sched;
    const bool ok = outcome == Outcome::Succeed;
    switch (request) {
        case Request::Login: {
            // Cleared before any return below, since a failed login or write would otherwise block
            // every later toggle.
            loginPending_ = false;
            // Read before the write, which reverses it. With "1" stored, "0" is written and the
            // message carries false.
            const bool wasIn = loggedIn();
            if (!ok) {
                // Neither a success nor a logout: the player stays as they were, and no screen is told otherwise.
                console.print(fmt::format("Facebook {} failed: {}", wasIn ? "logout" : "login", describe(outcome)));
                return;
            }
            // If the write fails no message goes out, so the screens keep matching the stored
            // setting.
            if (!core_.write("toggleFacebook", core_.profile.setSetting("social_login", wasIn ? "0" : "1"))) return;
            console.print(wasIn ? "Facebook: logged out" : "Facebook: logged in");
            sched.send(kFrameReceiver, MsgLoginFacebook{!wasIn});
            return;
        }
        case Request::Scores: {
            if (!ok) {
                console.print(fmt::format("Friends' scores not fetched: {}", describe(outcome)));
                return;
            }
            MsgFacebookLeaderboardScores m;
            for (const Friend& f : friends_) m.scores.push_back({f.id, f.name, f.score});
            // Highest score first, ties by name: Bo 500, Al 700, Ann 500 becomes Al, Ann, Bo.
            // Friends equal in both keep their table order.
            std::stable_sort(m.scores.begin(), m.scores.end(), [](const FacebookScore& a, const FacebookScore& b) {
                return a.score != b.score ? a.score > b.score : a.name < b.name;
            });
            sched.send(kFrameReceiver, m);
            return;
        }
        case Request::Gift: {
            const Friend* f = findFriend(subject);
            if (ok && f) console.print("Gift request sent to " + f->name);
            else console.print(fmt::format("Gift request not sent: {}", describe(outcome)));
            return;
        }
        case Request::Achievement: {
            // Published only for a player logged in when the answer comes.
            const bool published = ok && loggedIn();
            if (!published) console.print(fmt::format("Achievement not published: {}", ok ? "not logged in" : describe(outcome)));
            // Sent on failure too, unlike the scores, so the screens hear how every attempt ended.
            sched.send(kFrameReceiver, MsgFacebookAchievement{published});
            return;
        }
        case Request::Post: {
            if (!ok) console.print(fmt::format("Post not sent: {}", describe(outcome)));
            sched.send(kFrameReceiver, MsgTweetStatus{ok ? 1 : 0});
            return;
        }
    }
}

// ---- The facade ------------------------------------------------------------------------------------

int ReferenceHost::isConnectedToFacebook() { return social_.loggedIn() ? 1 : 0; }
void ReferenceHost::toggleFacebook() {
    log("toggleFacebook");
    social_.toggleLogin();
}
void ReferenceHost::getFBHigscores() {
    log("getFBHigscores");
    social_.requestScores();
}
std::string ReferenceHost::getFBProfilePic(const std::string& id) { return social_.profilePicture(id); }
void ReferenceHost::sendGiftRequest(const std::string& id) {
    log("sendGiftRequest " + id);
    social_.sendGift(id);
}
void ReferenceHost::submitAchievement(const std::string& id) {
    log("submitAchievement " + id);
    social_.publishAchievement(id);
}
void ReferenceHost::sendTweet(const std::string& text, const std::string& imagePath) {
    log("sendTweet " + imagePath);
    social_.post(text, imagePath);
}

}  // namespace kap
