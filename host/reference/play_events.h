#pragma once
// What a round reports as it goes, for whoever counts play (the venues' objectives): plain facts, no
// rules. Every event also carries the round so far.

namespace kap {

struct PlayEvent {
    enum class Kind {
        Swing,   // a pitch has ended: hit, missed or let go by
        Pickup,  // a pickup was counted
        Tally,   // the swing's tally is over: its distance and bonuses are in the score
    };
    Kind kind = Kind::Swing;

    // Swing: how the pitch ended (swung: the player swung at it, rather than let it go by).
    bool swung = false, contact = false, perfect = false, homeRun = false;
    double feet = 0;  // final distance, 0 without contact

    // Pickup: a coin, or one of the others (letter, power-up, trophy, ticket).
    bool coin = false;

    // The round so far.
    double score = 0;
    int coins = 0;    // coins collected
    int letters = 0;  // distinct letters of the name collected
    int streak = 0;   // consecutive home runs
};

}  // namespace kap
