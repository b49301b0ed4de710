/*
 * Holds the one global host pointer, which it never owns; game() requires it set.
 */
#include "host/game_host.h"

#include <cassert>

namespace kap {

static GameHost* gHost = nullptr;

GameHost& game() {
    assert(gHost && "no game host");
    return *gHost;
}

void setGame(GameHost* host) { gHost = host; }
GameHost* currentGame() { return gHost; }

}  // namespace kap
