// What this machine is in a test's game, for as long as a NetRole lives: a
// single-player game, or in a multiplayer game a client or the server (net
// player 0 being the local one). The game mode, the local net player and
// its flags are put back when it goes, and the quit and pause states are
// cleared.
#ifndef TEST_SUPPORT_NET_ROLE_H
#define TEST_SUPPORT_NET_ROLE_H

struct net_player;

namespace testutil {

class NetRole {
public:
    enum Role { SINGLE_PLAYER, CLIENT, SERVER };
    // The three roles in that order, for tables over them.
    static constexpr Role ALL[3] = {SINGLE_PLAYER, CLIENT, SERVER};

    explicit NetRole(Role role);
    ~NetRole();
    NetRole(const NetRole &) = delete;
    NetRole &operator=(const NetRole &) = delete;

    static const char *name(Role role);

private:
    int saved_mode_;
    net_player *saved_local_;
    unsigned int saved_flags_;
};

}  // namespace testutil

#endif
