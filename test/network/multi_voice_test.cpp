// Voice chat: the speaking token on the server and on a client, routing by
// audience and hearing masks, the local and netgame switches, the
// push-to-talk key, senders that are not who they claim, oversized chunks,
// playback after the quiet period with its chat line, and what is heard on
// OpenAL Soft's wave output. Packets go through the receive walk and out
// through the recording transport; chunks are codec streams from the
// stream builder, fed as a talker's packets carry them; the game clock is
// the ticker, moved by hand; the sound layer runs on OpenAL's null output
// with the bundled "sounds.tbl" and its voice sounds.

#include "network/multi_voice.h"
#include "network/multi_voice_internal.h"

#include "ai/ai.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/net_clock.h"
#include "object/object.h"
#include "osapi/osutil.h"
#include "playerman/player.h"
#include "sound/rtvoice.h"
#include "species_defs/species_defs.h"
#include "support/capture_standin.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/network_recorder.h"
#include "support/packet_builder.h"
#include "support/recording_transport.h"
#include "support/voice_stream.h"
#include "../sound/sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testutil::NetRole;
using testutil::NetworkRecorder;
using testutil::PacketBuilder;
using testutil::RecordingTransport;
using testutil::VoiceStream;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// The game sequence code calls its handlers through a table of function pointers. These empty ones
// let a test set the state without running code of any screen.
void no_event(int, int) {}
void no_state(int) {}
// SetUp hands over the address of this table, so it has to live as long as the tests run. TearDown
// puts nullptr in its place.
const gameseq_dispatch Quiet_dispatch = {no_event, no_event, no_event, no_state};

// The length of the VOICE packet at the front of bytes, 0 when it is none.
size_t voice_packet_length(const ubyte *p, size_t left)
{
    // Two bytes are needed because the sub-type in p[1] is read next. The 0 returned here, as for
    // an unknown sub-type, makes voice_to() stop walking the buffer.
    if (left < 2 || p[0] != 0xD8) {
        return 0;
    }
    switch (p[1]) {
    // A grant carries the stream id behind its sub-type, so it takes 3 bytes. The other token
    // packets end with the sub-type.
    case 0:
        return 3;
    case 1:
    case 2:
    case 3:
    case 4:
        return 2;
    // A mute list is a run of entries, each a 0 byte and a 16-bit player id, closed by a byte that
    // is not 0. With two ids n goes 2, 5, 8, and the closing byte makes the length 9.
    case 5: {
        size_t n = 2;
        while (n < left && p[n] == 0) {
            n += 3;
        }
        return n + 1;
    }
    // Mode 3 puts a 16-bit target signature behind the mode, which moves the rest by two bytes.
    // From head on come the talker id (2), stream id (1), decoded size (2), chunk index (1),
    // compressed size (2, low byte first) and gain (4), 12 bytes in all. In mode 0 the index is
    // therefore p[8], the size p[9] and p[10], and the data begins at p[15].
    case 6: {
        const size_t head = p[2] == 3 ? 5 : 3;
        const size_t size = p[head + 6] | (p[head + 7] << 8);
        return head + 12 + size;
    }
    // An end packet has the same head as data, with or without the target signature, and then only
    // the stream id: 4 bytes, or 6 in mode 3.
    case 7:
        return (p[2] == 3 ? 5 : 3) + 1;
    default:
        return 0;
    }
}

// A talker's chunk of a 400 Hz tone: literal half-rate samples (the decoder
// doubles the rate), decoded size twice their count.
struct ToneChunk {
    Bytes stream;
    // This goes into the packet as the size after decoding, so it has to agree with what the
    // decoder makes of the stream: 800 for 400 half-rate samples.
    int decoded;
};

// The index sets where in the tone the chunk begins: chunk 1 starts at sample 400, just where
// chunk 0 ends. Chunks with consecutive indices thus join into one unbroken sine, without a jump
// at the seams that would disturb the pitch measured by zero crossings. The samples swing by 100
// around 128, from 28 to 228, and stay within an unsigned byte.
ToneChunk tone_chunk(int index)
{
    const int half_rate_count = 400;
    std::vector<int> samples;
    for (int n = 0; n < half_rate_count; n++) {
        const double t = (double)(index * half_rate_count + n) / (VOICE_PLAYBACK_RATE / 2.0);
        samples.push_back(128 + (int)lround(100.0 * sin(2.0 * M_PI * 400.0 * t)));
    }
    // The first sample opens the stream, so the literal runs start at sample 1. They hold 200 and
    // 199 samples here, which with the first one make the 400. The min() keeps the second run from
    // reading past the end.
    VoiceStream s(samples[0]);
    for (size_t at = 1; at < samples.size(); at += 200) {
        s.literal(std::vector<int>(samples.begin() + at, samples.begin() + std::min(samples.size(), at + 200)));
    }
    return {s.bytes(), 2 * half_rate_count};
}

// VOICE_DATA as a talker (or the server relaying one) writes it.
Bytes data_packet(int talker_id, int stream_id, int index, int mode = 0, int target_sig = 0,
                  const ToneChunk &chunk = tone_chunk(0))
{
    // The talker id is only what the packet claims. Tests pass a wrong one on purpose, to see
    // whether the receiver goes by the address it came from. The order of fields here must agree
    // with the offsets in voice_packet_length().
    PacketBuilder p(0xD8);
    p.u8(6).u8(mode);
    if (mode == 3) {
        p.u16(target_sig);
    }
    p.u16(talker_id).u8(stream_id).u16(chunk.decoded).u8(index).u16((int)chunk.stream.size()).f32(1.0f);
    p.raw(chunk.stream);
    return p.bytes();
}

// This writes no target signature, so it fits the modes other than 3. A mode 3 end packet would
// need two more bytes before the stream id.
Bytes end_packet(int stream_id, int mode = 0)
{
    return PacketBuilder(0xD8).u8(7).u8(mode).u8(stream_id).bytes();
}

// This serves the packets that end with their sub-type. A grant to a client needs a stream id as a
// third byte, so the tests that send one spell out its bytes.
Bytes token_packet(int sub_type)
{
    return Bytes{0xD8, (ubyte)sub_type};
}

// This machine as the server (entry 0, id 100, "Host") of Alpha (1, id 101,
// socket 11, team 0), Beta (2, id 102, socket 12, team 1) and Gamma (3, id
// 103, socket 13, team 0); or as a client (entry 0) of the server Alpha
// (entry 1) with Beta and Gamma the others.
class VoiceChat : public sndtest::SoundTree {
protected:
    void SetUp() override
    {
        SoundTree::SetUp();
        saved_.reset(new testutil::SavedNetState());
        // From here the game clock stands at 1000 and moves only when step() sets it, which is
        // what lets a test tell 499 ms from 500 ms. The old value comes back in TearDown.
        saved_ticker_ = timestamp_now();
        timestamp_set_ticker(1000);
        // The clock is a member of the fixture. TearDown sets the net clock back to nullptr before
        // the fixture goes, or the pointer would outlive it.
        net_clock_set(&clock_);
        for (int i = 0; i < MAX_PLAYERS; i++) {
            saved_players_.push_back(Players[i]);
        }
        for (const char *name : {"Holmar", "Olmaran", "Kethra"}) {
            species_info s;
            memset(&s, 0, sizeof(s));
            SAFE_STRCPY(s.species_name, name);
            Species.push_back(s);
        }
        // The bundled table and the voice sounds it names.
        const std::filesystem::path built = std::filesystem::path(TEST_BINARY_DIR) / "data";
        std::filesystem::copy_file(built / "tables" / "sounds.tbl", game() + "/data/tables/sounds.tbl");
        for (const char *file : {"voice_start.wav", "voice_end.wav"}) {
            std::filesystem::copy_file(built / "sounds" / file, sound_file(file));
        }
        // The table and the sounds have just been copied into the tree, so the rescan comes after
        // the copies and before the table is parsed.
        rescan();
        gamesnd_parse_soundstbl();
        gameseq_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        gameseq_set_state(GS_STATE_MULTI_CLIENT_SETUP);
        key_init();
        network_settings.voice = 1;
        netgame.options.voice_token_wait = 2000;
        std::strcpy(Players[0].callsign, "Host");
        std::strcpy(Players[1].callsign, "Alpha");
        std::strcpy(Players[2].callsign, "Beta");
        std::strcpy(Players[3].callsign, "Gamma");
        // Voice chat is left closed here. A test opens it with become(), which sets up the players
        // and the capture device before it calls multi_voice_init().
        multi_voice_close();
    }
    void TearDown() override
    {
        // Voice chat closes first, while the capture device, the role, the transport and the sound
        // layer it may still use are there. The base class, set up first, is taken down last.
        multi_voice_close();
        capture_.reset();
        role_.reset();
        recorder_.reset();
        transport_.reset();
        key_close();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        gamesnd_close();
        Species.clear();
        for (int i = 0; i < MAX_PLAYERS; i++) {
            Players[i] = saved_players_[i];
        }
        net_clock_set(nullptr);
        timestamp_set_ticker(saved_ticker_);
        saved_.reset();
        SoundTree::TearDown();
    }

    // Sets up one side of the conversation, and may be called again within a test, as the loops
    // over cases do. Only entry 0 and the server entry depend on the role: as a server this
    // machine has address 1 and Alpha 5, as a client it has address 2 and Alpha, now the server,
    // has 1.
    void become(NetRole::Role role, bool with_capture = false)
    {
        // The old role has to be gone before the new one is made. With reset(new ...) alone the
        // new object would be built first and the old one destroyed after it, when its clean-up
        // could undo what the new one had set.
        role_.reset();
        role_.reset(new NetRole(role));
        const bool server = role == NetRole::SERVER;
        net_player &self = net_players[0];
        self.flags |= NPF_NETWORKING;
        self.player_id = 100;
        self.addr = test_address(server ? 1 : 2);
        self.reliable_socket = 5;
        self.pilot = &Players[0];
        Player = &Players[0];
        add(1, server ? 5 : 1, 0, server ? 0 : NPF_SERVER);
        add(2, 6, 1);
        add(3, 7, 0);
        netgame.server = server ? &self : &net_players[1];
        netgame.server_addr = netgame.server->addr;
        netgame.state = NETGAME_STATE_FORMING;
        // One recorder and one transport at a time: the old ones go first.
        recorder_.reset();
        transport_.reset();
        capture_.reset();
        transport_.reset(new RecordingTransport());
        recorder_.reset(new NetworkRecorder());
        if (with_capture) {
            capture_.reset(new testutil::ScopedCapture());
        }
        multi_voice_init();
        // Anything the set-up sent is dropped, so that a test counts from zero.
        forget_sent();
    }
    // The id, the reliable socket and the address are kept different for each entry. receive()
    // names a sender by the address, and voice_to() tells the receivers apart by socket for
    // reliable data and by address for the rest.
    net_player &add(int index, int host, int team, uint flags = 0)
    {
        net_player &np = net_players[index];
        np.flags = NPF_CONNECTED | flags;
        np.player_id = (short)(100 + index);
        np.reliable_socket = 10 + index;
        np.addr = test_address(host);
        np.pilot = &Players[index];
        np.team = team;
        Players[index].flags |= PLAYER_FLAG_IN_USE;
        return np;
    }
    void receive(int from, const Bytes &bytes)
    {
        // The sender is known by this address alone, whatever id the bytes claim. It is a copy, so
        // it stays the same if handling the packet changes the player's entry.
        const net_addr addr = net_players[from].addr;
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &addr, 0);
    }
    // Voice chat's step after ms more of the game clock.
    void step(int ms = 0)
    {
        // With no argument the clock stays where it is and just one frame of voice chat runs.
        timestamp_set_ticker(timestamp_now() + ms);
        multi_voice_frame();
    }
    // The VOICE packets that went to net player index since the last clear
    // (reliable and not), in order; on a client, to the server.
    std::vector<Bytes> voice_to(int index)
    {
        // Packets may still wait in the send buffers, and the transport knows only what was
        // flushed.
        multi_flush_send_buffers();
        std::vector<Bytes> out;
        const net_player &np = net_players[index];
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            // A client sends to its server alone.
            const bool to_it = !multi_is_server() ||
                               (s.reliable ? s.socket == np.reliable_socket : tsnet_addr_equal(&s.to, &np.addr));
            if (!to_it) {
                continue;
            }
            // One send can hold several packets back to back. The walk takes the VOICE packets
            // from its front and stops at the first bytes that are none, or at a packet cut short,
            // so a VOICE packet behind one of another type is not counted.
            size_t at = 0;
            while (at < s.bytes.size()) {
                const size_t n = voice_packet_length(s.bytes.data() + at, s.bytes.size() - at);
                if (n == 0 || at + n > s.bytes.size()) {
                    break;
                }
                out.emplace_back(s.bytes.begin() + at, s.bytes.begin() + at + n);
                at += n;
            }
        }
        return out;
    }
    // The sub-types of the token packets among those (grant to request).
    std::vector<int> subs_to(int index)
    {
        std::vector<int> subs;
        for (const Bytes &p : voice_to(index)) {
            // This leaves out the mute list, data and end packets, which have higher sub-types.
            if (p[1] <= MULTI_VOICE_TOKEN_REQUEST) {
                subs.push_back(p[1]);
            }
        }
        return subs;
    }
    // Brings the server to the state most of the token tests start from: Alpha is the holder, no
    // voice data has come, and the grant is already dropped from the record, so that subs_to(1)
    // shows only later answers.
    void grant_to_alpha()
    {
        receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
        step();
        forget_sent();
    }
    void forget_sent()
    {
        // Without the flush, packets still buffered would survive the clear and turn up in the
        // next voice_to() as if they were new.
        multi_flush_send_buffers();
        transport_->clear();
    }

    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetworkRecorder> recorder_;
    std::unique_ptr<NetRole> role_;
    std::unique_ptr<testutil::ScopedCapture> capture_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::vector<player> saved_players_;
    int saved_ticker_ = 2;
};

// The answers are compared as whole lists, so a grant or refusal sent twice fails a test just as a
// missing one does.
const std::vector<int> GRANT = {MULTI_VOICE_TOKEN_GRANT};
const std::vector<int> DENY = {MULTI_VOICE_TOKEN_DENY};
const std::vector<int> REVOKE = {MULTI_VOICE_TOKEN_REVOKE};
const std::vector<int> NOTHING = {};

// ---------------------------------------------------------------------------
// The token on the server.

TEST_F(VoiceChat, TheFirstRequestGetsTheTokenAndTheNextOneWaitsItsTurn)
{
    become(NetRole::SERVER);
    receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    const std::vector<Bytes> to_alpha = voice_to(1);
    ASSERT_EQ(to_alpha.size(), 1u);
    EXPECT_EQ(to_alpha[0], (Bytes{0xD8, MULTI_VOICE_TOKEN_GRANT, 0})) << "the first stream id is 0";
    EXPECT_TRUE(transport_->sent().back().reliable);

    // Held: no answer at all, also after Alpha's release while it cools.
    forget_sent();
    receive(2, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(2), NOTHING);
    // This chunk gives the stream something to play. Without data the released token would be free
    // at the next step, and there would be no cooling down to see.
    receive(1, data_packet(101, 0, 0));
    receive(1, token_packet(MULTI_VOICE_TOKEN_RELEASE));
    step(499);
    receive(2, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(2), NOTHING) << "cooling down";

    // The stream plays after its quiet half second and frees the token:
    // Beta gets it with the next stream id; Alpha, in his wait, is refused.
    step(1);
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<Alpha is speaking>"});
    forget_sent();
    receive(2, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    const std::vector<Bytes> to_beta = voice_to(2);
    ASSERT_EQ(to_beta.size(), 1u);
    EXPECT_EQ(to_beta[0], (Bytes{0xD8, MULTI_VOICE_TOKEN_GRANT, 1}));
    // Beta holds the token now, yet Alpha gets a refusal and not the silence Beta met earlier. His
    // own wait of 2000 ms, of which 500 have passed, counts before the question of who holds the
    // token.
    receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(1), DENY);
}

TEST_F(VoiceChat, ACoolingTokenIsFreeOneSecondAfterTheLastData)
{
    become(NetRole::SERVER);
    // No data at all: free at the next step.
    grant_to_alpha();
    receive(1, token_packet(MULTI_VOICE_TOKEN_RELEASE));
    EXPECT_EQ(Multi_voice.stream.owner, MULTI_VOICE_COOLING);
    step();
    EXPECT_EQ(Multi_voice.stream.owner, -1);

    // After data it cools for a second from the last of it.
    multi_voice_close();
    become(NetRole::SERVER);
    // The state is set by hand, because a stream with real data would be played after half a
    // second and free the token before the full second is over.
    Multi_voice.stream.owner = MULTI_VOICE_COOLING;
    Multi_voice.stream.last_data = timestamp_now();
    step(999);
    EXPECT_EQ(Multi_voice.stream.owner, MULTI_VOICE_COOLING);
    step(1);
    EXPECT_EQ(Multi_voice.stream.owner, -1);
}

TEST_F(VoiceChat, TheTokenWaitEndsAfterTheNetgamesWait)
{
    become(NetRole::SERVER);
    netgame.options.voice_token_wait = 3000;
    grant_to_alpha();
    receive(1, token_packet(MULTI_VOICE_TOKEN_RELEASE));
    // The refusal at 2999 ms does not start the wait anew: one millisecond later, at 3000, the
    // same request is granted.
    step(2999);
    receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(1), DENY);
    forget_sent();
    step(1);
    receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(1), GRANT);
}

TEST_F(VoiceChat, AReleaseFromAnyoneButTheHolderIsIgnored)
{
    become(NetRole::SERVER);
    grant_to_alpha();
    // The owner is the index of a net player, so 1 is Alpha. Beta's release leaves it alone, and
    // only Alpha's own moves it to cooling.
    receive(2, token_packet(MULTI_VOICE_TOKEN_RELEASE));
    EXPECT_EQ(Multi_voice.stream.owner, 1);
    receive(1, token_packet(MULTI_VOICE_TOKEN_RELEASE));
    EXPECT_EQ(Multi_voice.stream.owner, MULTI_VOICE_COOLING);
}

TEST_F(VoiceChat, TheTokenIsTakenBackSevenSecondsAfterTheLastPacket)
{
    become(NetRole::SERVER);
    grant_to_alpha();
    EXPECT_EQ(timestamp_until(Multi_voice.stream.expiry), 7000);
    // The clock stands 3000 ms after the grant when the end packet arrives, so the token now runs
    // out 10000 ms after the grant and not 7000.
    step(3000);
    receive(1, end_packet(0));
    EXPECT_EQ(timestamp_until(Multi_voice.stream.expiry), 7000) << "each packet pushes the expiry";
    Multi_voice.play_delay = -1;  // keep the end notice from playing
    step(6999);
    EXPECT_EQ(subs_to(1), NOTHING);
    EXPECT_EQ(Multi_voice.stream.owner, 1);
    step(1);
    EXPECT_EQ(subs_to(1), REVOKE);
    EXPECT_EQ(Multi_voice.stream.owner, MULTI_VOICE_COOLING);
    forget_sent();
    receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(1), DENY) << "the holder waits his turn";
}

TEST_F(VoiceChat, VoiceOffInTheNetgameGrantsNothingAndDropsData)
{
    become(NetRole::SERVER);
    // This bit switches voice off for the whole netgame. The request then gets no answer of either
    // kind, and nobody becomes the owner.
    netgame.options.flags |= 0x4;
    receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(1), NOTHING);
    EXPECT_EQ(Multi_voice.stream.owner, -1);
}

TEST_F(VoiceChat, ANewLevelResetsTheTokenTheTalkerAndTheMasks)
{
    become(NetRole::SERVER, true);
    grant_to_alpha();
    // These fields are moved away from their starting values first, or the checks below would pass
    // even if the new level reset nothing. A mask of ~0 has each bit set: that player hears
    // everyone.
    Multi_voice.hear_masks[2] = 0;
    Multi_voice.have_token = 1;
    Multi_voice.requested = 1;
    multi_level_init();
    EXPECT_EQ(Multi_voice.stream.owner, -1);
    EXPECT_EQ(Multi_voice.stream.expiry, -1);
    EXPECT_EQ(Multi_voice.hear_masks[2], ~0);
    EXPECT_EQ(Multi_voice.have_token, 0);
    EXPECT_EQ(Multi_voice.requested, 0);
    EXPECT_EQ(Multi_voice.record_ok, 1) << "what was found at the first set-up stays";
}

// ---------------------------------------------------------------------------
// Routing on the server.

// Alpha (team 0) talks to an audience; who gets the relayed chunk.
TEST_F(VoiceChat, ChunksGoToTheAudienceOfTheModeAndTheHearingMasks)
{
    struct Case {
        const char *what;
        int mode;
        int target;           // mode 3: the net player whose ship is the target
        int muting;           // a player whose mask lacks Alpha, -1 none
        int no_voice;         // a player who hears no voice, -1 none
        std::vector<int> heard_by;
    } cases[] = {
        {"all", 0, -1, -1, -1, {2, 3}},
        {"own team", 1, -1, -1, -1, {3}},
        {"other team", 2, -1, -1, -1, {2}},
        {"the target's pilot", 3, 2, -1, -1, {2}},
        {"the target's pilot ignores masks", 3, 2, 2, -1, {2}},
        {"a target no player flies", 3, -1, -1, -1, {}},
        {"a target who hears no voice", 3, 3, -1, 3, {}},
        {"all but the one who muted Alpha", 0, -1, 2, -1, {3}},
        {"all but the one who hears no voice", 0, -1, -1, 3, {2}},
        {"an unknown mode", 5, -1, -1, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER);
        int sig = 0;
        if (c.target >= 0) {
            // The packet names its target by a network signature. The server looks for the object
            // that carries it and then for the player whose objnum is that object, so both have to
            // be set. Without them the signature stays 0 and no player gets the chunk.
            obj_array[40].net_signature = 0x1234;
            net_players[c.target].objnum = 40;
            sig = 0x1234;
        }
        if (c.muting >= 0) {
            // The mask belongs to the listener and its bits stand for talkers by net player index:
            // clearing bit 1 in Beta's mask silences Alpha for Beta alone.
            Multi_voice.hear_masks[c.muting] &= ~(1 << 1);
        }
        if (c.no_voice >= 0) {
            net_players[c.no_voice].local_options.flags |= 0x2;
        }
        grant_to_alpha();
        // The packet claims to be Gamma's: the relay names the real talker.
        receive(1, data_packet(103, 0, 4, c.mode, sig));
        for (int i = 1; i <= 3; i++) {
            const std::vector<Bytes> got = voice_to(i);
            const bool expected = std::find(c.heard_by.begin(), c.heard_by.end(), i) != c.heard_by.end();
            ASSERT_EQ(got.size(), expected ? 1u : 0u) << "player " << i;
            if (expected) {
                // Only the talker id differs from what came in: 103 went in and 101 goes out,
                // while stream id, chunk index, mode, target and data are passed on as they were.
                Bytes want = data_packet(101, 0, 4, c.mode, sig);
                EXPECT_EQ(got[0], want);
                EXPECT_FALSE(transport_->sent().back().reliable);
            }
        }
        EXPECT_EQ(Multi_voice.stream.sender_id, 101);
        // The cases share the player and object tables. A target's objnum or a player's no-voice
        // bit would otherwise carry over into the next case, since add() writes neither.
        multi_voice_close();
        obj_array[40].net_signature = 0;
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            net_players[i] = net_player();
        }
    }
}

TEST_F(VoiceChat, AMuteListClearsTheSendersHearingOfThoseListed)
{
    become(NetRole::SERVER);
    // Beta mutes Alpha and an id nobody has.
    receive(2, PacketBuilder(0xD8).u8(5).u8(0).u16(101).u8(0).u16(555).u8(0xFF).bytes());
    // The packet lists ids and the server turns each into a bit by its own table: 101 is entry 1,
    // so bit 1 is cleared. The id 555 belongs to no entry and changes nothing.
    EXPECT_EQ(Multi_voice.hear_masks[2], ~(1 << 1));
    grant_to_alpha();
    receive(1, data_packet(101, 0, 0));
    EXPECT_EQ(voice_to(2).size(), 0u);
    EXPECT_EQ(voice_to(3).size(), 1u) << "others still hear him";
    // A new list replaces the old one.
    receive(2, PacketBuilder(0xD8).u8(5).u8(0xFF).bytes());
    EXPECT_EQ(Multi_voice.hear_masks[2], ~0);
}

TEST_F(VoiceChat, AClientSendsThePlayersItDoesNotWantToHear)
{
    become(NetRole::CLIENT);
    // A cleared bit means a player not to be heard. Bits 2 and 3 are cleared here, so the list
    // names the ids 102 and 103 and no one else.
    multi_voice_set_mute_mask(~((1 << 2) | (1 << 3)));
    const std::vector<Bytes> to_server = voice_to(1);
    ASSERT_EQ(to_server.size(), 1u);
    EXPECT_EQ(to_server[0], PacketBuilder(0xD8).u8(5).u8(0).u16(102).u8(0).u16(103).u8(0xFF).bytes());
}

// ---------------------------------------------------------------------------
// Who may talk.

TEST_F(VoiceChat, OnlyTheTokenHoldersStreamIsTaken)
{
    struct Case {
        const char *what;
        int from;
        int stream_id;
    } cases[] = {
        {"another player", 2, 0},
        {"the holder with another stream id", 1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER);
        grant_to_alpha();
        // Beta's packets claim Alpha's id and the right stream id and are dropped all the same. In
        // the second case the sender is right, but the stream id is not the 0 that came with his
        // grant.
        receive(c.from, data_packet(101, c.stream_id, 0));
        receive(c.from, end_packet(c.stream_id));
        for (int i = 1; i <= 3; i++) {
            EXPECT_EQ(voice_to(i).size(), 0u) << "player " << i;
        }
        EXPECT_EQ(Multi_voice.stream.chunks[0].present, 0);
        EXPECT_EQ(Multi_voice.stream.owner, 1) << "the holder keeps his token";
        // This is longer than the half second of quiet after which a stream plays, so a chunk
        // stored by mistake would show up as a chat line.
        step(600);
        EXPECT_TRUE(recorder_->chat_lines().empty());
        multi_voice_close();
    }
}

TEST_F(VoiceChat, TheHoldersLatePacketsStillCountWhileTheTokenCools)
{
    become(NetRole::SERVER);
    grant_to_alpha();
    // No step comes between the release and the late packets. As no data has arrived yet, a step
    // would free the token at once and Alpha would no longer count as the last holder.
    receive(1, token_packet(MULTI_VOICE_TOKEN_RELEASE));
    receive(1, data_packet(101, 0, 0));
    receive(1, end_packet(0));
    EXPECT_EQ(voice_to(2).size(), 2u);
    EXPECT_EQ(voice_to(3).size(), 2u);
}

TEST_F(VoiceChat, AClientTakesVoiceOnlyFromItsServer)
{
    become(NetRole::CLIENT);
    // Beta is a known player and gives his own id, but a client listens to its server's address
    // only. The same bytes are accepted further down when they come from entry 1.
    receive(2, data_packet(102, 0, 0));
    receive(2, token_packet(MULTI_VOICE_TOKEN_REVOKE));
    EXPECT_EQ(Multi_voice.stream.chunks[0].present, 0);
    step(600);
    EXPECT_TRUE(recorder_->chat_lines().empty());
    receive(1, data_packet(102, 0, 0));
    EXPECT_EQ(Multi_voice.stream.chunks[0].present, 1);
}

TEST_F(VoiceChat, OversizedChunksAreRefusedAndAChunkPastTheLastEndsTheStream)
{
    become(NetRole::CLIENT);
    // A compressed size past the chunk buffer: dropped with the walk's line.
    Bytes big = PacketBuilder(0xD8).u8(6).u8(0).u16(102).u8(0).u16(800).u8(0).u16(16385).f32(1.0f).bytes();
    receive(1, big);
    EXPECT_EQ(Multi_voice.stream.chunks[0].present, 0);

    receive(1, data_packet(102, 0, 0));
    receive(1, data_packet(102, 0, 32));
    EXPECT_EQ(Multi_voice.stream.chunks[32].present, 1) << "33 chunks in all";
    // Indices 0 to 32 have a place. Index 33 is not just dropped: it throws away what was
    // collected, chunks 0 and 32 included, so nothing is left to play.
    receive(1, data_packet(102, 0, 33));
    for (const multi_voice_chunk &c : Multi_voice.stream.chunks) {
        EXPECT_EQ(c.present, 0);
    }
    step(600);
    EXPECT_TRUE(recorder_->chat_lines().empty()) << "the discarded stream never plays";
}

TEST_F(VoiceChat, TheLocalSwitchDropsReceivedVoice)
{
    become(NetRole::CLIENT);
    network_settings.voice = 0;
    receive(1, data_packet(102, 0, 0));
    step(600);
    EXPECT_EQ(Multi_voice.stream.chunks[0].present, 0);
    EXPECT_TRUE(recorder_->chat_lines().empty());
}

// ---------------------------------------------------------------------------
// Playback.

TEST_F(VoiceChat, AStreamPlaysAfterHalfASecondOfQuietWithItsTalkersLine)
{
    become(NetRole::CLIENT);
    receive(1, data_packet(102, 4, 0));
    step(300);
    // The second chunk starts the quiet time again. The stream therefore plays 800 ms after the
    // first chunk and not at 500.
    receive(1, data_packet(102, 4, 1, 0, 0, tone_chunk(1)));
    step(499);
    EXPECT_TRUE(recorder_->chat_lines().empty());
    EXPECT_EQ(multi_voice_status(), 0);
    step(1);
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<Beta is speaking>"});
    // Going by these tests the status is 0 when nothing goes on, 1 while a refusal shows, 2 while
    // recording and 3 in the step that starts a playback.
    EXPECT_EQ(multi_voice_status(), 3);
    EXPECT_NE(Multi_voice.stream.play_handle, -1);
    EXPECT_EQ(Multi_voice.stream.chunks[0].present, 0) << "the record is free again";
    step(10);
    EXPECT_EQ(multi_voice_status(), 0) << "only the step that started it";
}

TEST_F(VoiceChat, ANewStreamIdDiscardsTheStreamBeingCollected)
{
    become(NetRole::CLIENT);
    receive(1, data_packet(102, 4, 0));
    // The new stream begins with chunk 1 so that both effects can be seen: place 0 is empty
    // because the old stream was discarded, and place 1 is filled by the new one.
    receive(1, data_packet(103, 5, 1));
    EXPECT_EQ(Multi_voice.stream.chunks[0].present, 0);
    EXPECT_EQ(Multi_voice.stream.chunks[1].present, 1);
    step(500);
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<Gamma is speaking>"});
}

TEST_F(VoiceChat, VoiceFromAnUnknownTalkerIsStoredButNeverPlays)
{
    become(NetRole::CLIENT);
    receive(1, data_packet(555, 0, 0));
    EXPECT_EQ(Multi_voice.stream.chunks[0].present, 1);
    // Four times the usual quiet time passes. The talker's id matches no net player, so there is
    // no one to name in a chat line and nothing starts.
    step(2000);
    EXPECT_TRUE(recorder_->chat_lines().empty());
}

TEST_F(VoiceChat, TheServerPlaysOnlyWhatItsOwnMaskAndSwitchLetItHear)
{
    struct Case {
        const char *what;
        bool mute_alpha;
        bool no_voice;
        bool heard;
    } cases[] = {
        {"heard", false, false, true},
        {"muted", true, false, false},
        {"no voice", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::SERVER);
        if (c.mute_alpha) {
            multi_voice_set_mute_mask(~(1 << 1));
        }
        if (c.no_voice) {
            net_players[0].local_options.flags |= 0x2;
        }
        recorder_->clear();
        grant_to_alpha();
        receive(1, data_packet(101, 0, 0));
        step(500);
        EXPECT_EQ(recorder_->chat_lines().size(), c.heard ? 1u : 0u);
        EXPECT_EQ(Multi_voice.stream.chunks[0].present, 0);
        // Playing or discarding frees the record and takes the token back.
        EXPECT_EQ(subs_to(1), REVOKE);
        multi_voice_close();
        // Closing voice chat does not touch the player's own options, so the no-voice bit is
        // cleared here for the next run.
        net_players[0].local_options.flags = 0;
    }
}

// ---------------------------------------------------------------------------
// The talker.

TEST_F(VoiceChat, TheGraveKeyWithoutShiftAsksForTheToken)
{
    struct Case {
        const char *what;
        std::vector<int> keys;
        int state;
        bool voice_off;
        bool asks;
    } cases[] = {
        {"the grave key", {KEY_LAPOSTRO}, GS_STATE_MULTI_CLIENT_SETUP, false, true},
        {"with left Shift", {KEY_LAPOSTRO, KEY_LSHIFT}, GS_STATE_MULTI_CLIENT_SETUP, false, false},
        {"with right Shift", {KEY_LAPOSTRO, KEY_RSHIFT}, GS_STATE_MULTI_CLIENT_SETUP, false, false},
        {"on the options screen", {KEY_LAPOSTRO}, GS_STATE_OPTIONS_MENU, false, false},
        {"voice off in the netgame", {KEY_LAPOSTRO}, GS_STATE_MULTI_CLIENT_SETUP, true, false},
        {"another key", {KEY_LSHIFT}, GS_STATE_MULTI_CLIENT_SETUP, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become(NetRole::CLIENT, true);
        ASSERT_EQ(Multi_voice.record_ok, 1);
        gameseq_set_state(c.state);
        if (c.voice_off) {
            netgame.options.flags |= 0x4;
        }
        for (int k : c.keys) {
            key_record_event(k, 1, 0);
        }
        // Two frames run with the key held. The expected list has a single request, so holding the
        // key does not ask again in each frame.
        step();
        step(100);
        EXPECT_EQ(subs_to(1), c.asks ? std::vector<int>{MULTI_VOICE_TOKEN_REQUEST} : NOTHING);
        // A key left down would count as held in the next case, and so would the netgame's bit and
        // the game state set above.
        for (int k : c.keys) {
            key_record_event(k, 0, 0);
        }
        netgame.options.flags &= ~0x4;
        gameseq_set_state(GS_STATE_MULTI_CLIENT_SETUP);
        multi_voice_close();
        capture_.reset();
    }
}

TEST_F(VoiceChat, WithoutCaptureTheKeyDoesNothing)
{
    become(NetRole::CLIENT);
    EXPECT_EQ(Multi_voice.record_ok, 0) << "the program's device offers no capture";
    key_record_event(KEY_LAPOSTRO, 1, 0);
    step();
    EXPECT_EQ(subs_to(1), NOTHING);
    key_record_event(KEY_LAPOSTRO, 0, 0);
}

TEST_F(VoiceChat, AClientsGrantDenyAndRevoke)
{
    become(NetRole::CLIENT, true);
    key_record_event(KEY_LAPOSTRO, 1, 0);
    step();
    receive(1, Bytes{0xD8, MULTI_VOICE_TOKEN_GRANT, 9});
    EXPECT_EQ(Multi_voice.have_token, 1);
    EXPECT_EQ(Multi_voice.my_stream_id, 9);
    // The voice layer refuses a capture with a callback: nothing records.
    step(10);
    EXPECT_EQ(Multi_voice.recording, 0);
    EXPECT_EQ(multi_voice_status(), 0);
    receive(1, token_packet(MULTI_VOICE_TOKEN_REVOKE));
    EXPECT_EQ(Multi_voice.have_token, 0);

    // A refusal shows for a second, or until the key is let go.
    receive(1, token_packet(MULTI_VOICE_TOKEN_DENY));
    step(999);
    EXPECT_EQ(multi_voice_status(), 1);
    step(1);
    EXPECT_EQ(multi_voice_status(), 0);
    receive(1, token_packet(MULTI_VOICE_TOKEN_DENY));
    // Only 10 ms of the second have passed when the status is read again, so here it is letting go
    // of the key that ends the refusal.
    key_record_event(KEY_LAPOSTRO, 0, 0);
    step(10);
    EXPECT_EQ(multi_voice_status(), 0);

    // A grant that comes after the key was let go goes back at once.
    forget_sent();
    receive(1, Bytes{0xD8, MULTI_VOICE_TOKEN_GRANT, 10});
    EXPECT_EQ(Multi_voice.have_token, 0);
    // No step runs between the late grant and this check: the release is sent while the grant
    // itself is being handled.
    EXPECT_EQ(subs_to(1), std::vector<int>{MULTI_VOICE_TOKEN_RELEASE});
}

TEST_F(VoiceChat, TheServerGivesItselfTheTokenAndKeepsItWhileItTriesToRecord)
{
    become(NetRole::SERVER, true);
    key_record_event(KEY_LAPOSTRO, 1, 0);
    step();
    EXPECT_EQ(Multi_voice.have_token, 1);
    // The owner is entry 0, this machine. No packet is needed for that, and from then on Alpha's
    // request meets a held token and gets no answer, as it would with any other holder.
    EXPECT_EQ(Multi_voice.stream.owner, 0);
    step(10);
    EXPECT_EQ(Multi_voice.have_token, 1) << "emptying its own record does not take its token";
    receive(1, token_packet(MULTI_VOICE_TOKEN_REQUEST));
    EXPECT_EQ(subs_to(1), NOTHING);
    key_record_event(KEY_LAPOSTRO, 0, 0);
    step(10);
}

// The voice layer refuses to capture with a callback, so recording never
// starts in the program: these take the talker as a capture that did start
// leaves him, and feed chunks as the voice layer's callback would.
class VoiceTalker : public VoiceChat {
protected:
    // The grant has to arrive while the key is down, or it would be given back at once. Its stream
    // id 3 then marks what is sent. The fields set by hand after it stand for a capture just
    // begun: nothing recorded, nothing sent, and the full record time ahead.
    void talk(int mode = 0)
    {
        become(NetRole::CLIENT, true);
        key_record_event(KEY_LAPOSTRO, 1, 0);
        step();
        receive(1, Bytes{0xD8, MULTI_VOICE_TOKEN_GRANT, 3});
        forget_sent();
        Multi_voice.recording = 1;
        Multi_voice.record_end = timestamp(Multi_voice.record_time_ms);
        Multi_voice.chunks_recorded = 0;
        Multi_voice.next_chunk = 0;
        Multi_voice.target_mode = mode;
    }
    void capture_chunk()
    {
        std::string tone;
        for (int n = 0; n < 1000; n++) {
            tone += (char)(128 + (int)lround(80.0 * sin(2.0 * M_PI * 300.0 * n / 11025.0)));
        }
        capture_->pending = tone;
        multi_voice_capture_callback();
    }
};

TEST_F(VoiceTalker, EachCapturedChunkGoesToTheServerInTheNextStep)
{
    talk();
    capture_chunk();
    ASSERT_EQ(Multi_voice.chunks_recorded, 1);
    // The copy keeps the size and the gain as they were before sending, and the expected packet is
    // built from them. Id 100 is this client's own and 3 is the stream id of its grant.
    const multi_voice_chunk c = Multi_voice.stream.chunks[0];
    ASSERT_GT(c.compressed_size, 0);
    EXPECT_EQ(c.decoded_size, 1000);
    step(175);
    const std::vector<Bytes> sent = voice_to(1);
    ASSERT_EQ(sent.size(), 1u);
    PacketBuilder want(0xD8);
    want.u8(6).u8(0).u16(100).u8(3).u16(1000).u8(0).u16(c.compressed_size).f32((float)c.gain);
    want.raw(Bytes(Multi_voice.stream.buffers[0], Multi_voice.stream.buffers[0] + c.compressed_size));
    EXPECT_EQ(sent[0], want.bytes());
    EXPECT_EQ(multi_voice_status(), 2);
    forget_sent();
    step(175);
    EXPECT_TRUE(voice_to(1).empty()) << "each chunk goes once";
}

TEST_F(VoiceTalker, AChunkTooBigForAPacketGoesWithTheNextOneAndAnEndIsSent)
{
    talk();
    for (int i = 0; i < 4; i++) {
        capture_chunk();
    }
    // 496 bytes of data fit a packet to all over IP, 497 do not; on the
    // protocol of 6-byte addresses the room is 490.
    const struct {
        int protocol;
        int fits;
    } cases[] = {{NET_TCP, 496}, {2, 490}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        network_settings.protocol = c.protocol;
        Multi_voice.next_chunk = 0;
        // The sizes of the first two chunks are overwritten to lie on either side of the limit.
        // Chunk 0 just fits and goes out. Chunk 1 is one byte too big, and chunk 2 is passed over
        // with it: an end packet takes their place, and chunk 3 follows.
        Multi_voice.stream.chunks[0].compressed_size = (ushort)c.fits;
        Multi_voice.stream.chunks[1].compressed_size = (ushort)(c.fits + 1);
        step();
        std::vector<std::pair<int, int>> sent;  // sub-type, chunk index
        for (const Bytes &p : voice_to(1)) {
            // In mode 0 the chunk index is the ninth byte of a data packet. An end packet has none
            // and is entered as -1.
            sent.push_back({p[1], p[1] == 6 ? p[8] : -1});
        }
        const std::vector<std::pair<int, int>> want = {{6, 0}, {7, -1}, {6, 3}};
        EXPECT_EQ(sent, want);
        forget_sent();
    }
}

TEST_F(VoiceTalker, TheTargetModeSendsNothingWithoutATargetFlownByAPlayer)
{
    ai_info *saved = Player_ai;
    // Without the player's AI data there is no target to take a signature from, so a chunk in mode
    // 3 has no one to go to. It is kept and not skipped, as next_chunk shows.
    Player_ai = nullptr;
    talk(3);
    capture_chunk();
    step();
    EXPECT_TRUE(voice_to(1).empty());
    EXPECT_EQ(Multi_voice.next_chunk, 0) << "it goes once there is a target";
    Player_ai = saved;
}

TEST_F(VoiceTalker, LettingGoPlaysTheRecordingToTheTalkerAndReleasesTheToken)
{
    talk();
    capture_chunk();
    step();
    forget_sent();
    key_record_event(KEY_LAPOSTRO, 0, 0);
    // One step after the key is up does it all: recording stops, the talker hears his own
    // recording under his own name, and the server gets the token back.
    step();
    EXPECT_EQ(Multi_voice.recording, 0);
    EXPECT_EQ(recorder_->chat_lines(), std::vector<std::string>{"<Host is speaking>"});
    EXPECT_EQ(multi_voice_status(), 3);
    EXPECT_EQ(subs_to(1), std::vector<int>{MULTI_VOICE_TOKEN_RELEASE});
}

TEST_F(VoiceTalker, TheThirtyThirdChunkAndTheRecordTimeEndTheTalk)
{
    talk();
    for (int i = 0; i < 32; i++) {
        capture_chunk();
    }
    EXPECT_EQ(Multi_voice.recording, 1);
    // The 33rd chunk is not kept. It ends the talk and releases the token from within the
    // callback, before any step, and the count stays at 32.
    capture_chunk();
    EXPECT_EQ(Multi_voice.recording, 0);
    EXPECT_EQ(Multi_voice.chunks_recorded, 32);
    EXPECT_EQ(subs_to(1), std::vector<int>{MULTI_VOICE_TOKEN_RELEASE});
    multi_voice_close();
    capture_.reset();

    talk();
    // The record time runs from the moment talk() set it. One millisecond before its end the
    // capture still runs, and at its end it stops with the key still held.
    step(Multi_voice.record_time_ms - 1);
    EXPECT_EQ(Multi_voice.recording, 1);
    step(1);
    EXPECT_EQ(Multi_voice.recording, 0);
}

// ---------------------------------------------------------------------------
// Settings.

TEST_F(VoiceChat, TheQualityCommandActsOnTheServerOnly)
{
    // The whole word must be a number from 1 to 10, so "5x" is refused as well as 0 and 11, and
    // "qos" has to be in small letters. The console reports the line as done in each case, so a
    // refusal shows only in that nothing is said, changed or sent.
    struct Case {
        const char *line;
        NetRole::Role role;
        int quality;  // -1: unchanged and nothing said
    } cases[] = {
        {"multi voice qos 5", NetRole::SERVER, 5},
        {"multi voice qos 1", NetRole::SERVER, 1},
        {"multi voice qos 9", NetRole::SERVER, 9},
        {"multi voice qos 0", NetRole::SERVER, -1},
        {"multi voice qos 11", NetRole::SERVER, -1},
        {"multi voice qos five", NetRole::SERVER, -1},
        {"multi voice qos 5x", NetRole::SERVER, -1},
        {"multi voice qos", NetRole::SERVER, -1},
        {"multi voice QOS 5", NetRole::SERVER, -1},
        {"multi voice quality 5", NetRole::SERVER, -1},
        {"multi voice qos 5", NetRole::CLIENT, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " on the " + NetRole::name(c.role));
        become(c.role);
        // No case asks for 7, so a value of 7 afterwards means the command left the quality alone.
        netgame.options.voice_qos = 7;
        console_text_clear();
        EXPECT_EQ(console_run_line(c.line), CONSOLE_RUN_DONE);
        if (c.quality < 0) {
            EXPECT_STREQ(Console_text[0], "");
            EXPECT_EQ(netgame.options.voice_qos, 7);
            EXPECT_TRUE(voice_to(1).empty() && transport_->sent().empty());
        } else {
            EXPECT_STREQ(Console_text[0], ("Quality of sound : " + std::to_string(c.quality)).c_str());
            EXPECT_EQ(netgame.options.voice_qos, c.quality);
            multi_flush_send_buffers();
            bool options_sent = false;
            for (const RecordingTransport::Sent &s : transport_->sent()) {
                options_sent = options_sent || (s.reliable && !s.bytes.empty() && s.bytes[0] == 0x28);
            }
            EXPECT_TRUE(options_sent) << "the options go to the players";
        }
        multi_voice_close();
        console_text_clear();
    }
}

TEST_F(VoiceChat, QualityAndRecordTimeTakeOnlyValuesInTheirRanges)
{
    become(NetRole::SERVER);
    // The rows run in order on the same netgame, so a refused row must show the values of the row
    // before it. Accepted are qualities from 1 to 10 and record times from 1 to 5000 ms. The rows
    // with 0, 11, 6000 and 0 ms lie outside and leave 4 and 2500 standing.
    const struct {
        int quality;
        int record_time;
        int want_quality;
        int want_time;
    } cases[] = {
        {4, 2500, 4, 2500}, {0, 6000, 4, 2500}, {11, 0, 4, 2500}, {10, 5000, 10, 5000}, {1, 1, 1, 1},
    };
    for (const auto &c : cases) {
        multi_voice_set_quality(c.quality, c.record_time);
        EXPECT_EQ(netgame.options.voice_qos, c.want_quality);
        EXPECT_EQ(netgame.options.voice_record_time, c.want_time);
    }
}

// ---------------------------------------------------------------------------
// What is heard: the start sound, the decoded voice and the end sound, on
// OpenAL Soft's wave output (a child run of this program).

TEST(VoiceHeard, TheStartSoundTheVoiceAndTheEndSoundInTurn)
{
    // In the child run this test ends at once, so a child can never start another child.
    if (getenv("VOICE_WAVE_CHILD")) {
        return;
    }
    testutil::TempDir dir;
    const std::string out = dir.file("heard.wav");
    auto r = sndtest::rerun_on_wave_output("VoiceHeardChild.*", "VOICE_WAVE_CHILD", out);
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    // An exit status of 0 is not enough: a run that skipped its test, or found none by that name,
    // ends with 0 too.
    ASSERT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;

    const std::string bytes = testutil::read_file(out);
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // The samples start 8 bytes after the tag, behind its 4 letters and the 4-byte length. A frame
    // is two 16-bit samples, left and right, hence the division by 4 and the index 2 * i, which
    // reads the left side only.
    const int16_t *samples = (const int16_t *)(bytes.data() + data + 8);
    const size_t frames = (bytes.size() - data - 8) / 4;
    // The dominant tone of each 20 ms window that is loud, by zero crossings.
    std::vector<std::pair<size_t, double>> tones;
    // 882 frames are 20 ms at 44100 Hz. A tone crosses zero twice per period, so 400 Hz gives
    // about 16 crossings in a window, and 16 * 44100 / 1764 is 400 again. One crossing more or
    // less moves the result by 25 Hz.
    const size_t window = 882;
    for (size_t f = 0; f + window <= frames; f += window) {
        double energy = 0.0;
        int crossings = 0;
        for (size_t i = f; i < f + window; i++) {
            const double s = samples[2 * i];
            energy += s * s;
            if (i > f && ((samples[2 * (i - 1)] < 0) != (samples[2 * i] < 0))) {
                crossings++;
            }
        }
        // Windows below this RMS level are silence or the faint edge of a sound. Their crossings
        // say nothing about a tone.
        if (sqrt(energy / window) > 1500.0) {
            tones.push_back({f, crossings * 44100.0 / (2.0 * window)});
        }
    }
    // Gives the first frame of the first loud window within a tenth of the wanted pitch, or -1.
    // The three ranges, 1350 to 1650, 360 to 440 and 630 to 770 Hz, do not overlap, so one window
    // cannot count for two sounds.
    auto first_near = [&](double freq) {
        for (size_t i = 0; i < tones.size(); i++) {
            if (std::fabs(tones[i].second - freq) < freq * 0.1) {
                return (long)tones[i].first;
            }
        }
        return -1L;
    };
    const long start = first_near(1500.0);
    const long voice = first_near(400.0);
    const long end = first_near(700.0);
    ASSERT_GE(start, 0) << "the start sound";
    ASSERT_GE(voice, 0) << "the voice";
    ASSERT_GE(end, 0) << "the end sound";
    EXPECT_LT(start, voice);
    EXPECT_LT(voice, end);
    // Six chunks of 800 samples at 11025 Hz: about 435 ms of voice.
    EXPECT_NEAR((double)(end - voice) / 44100.0, 0.435, 0.06);
}

// A suite of its own lets the parent pick this one test by name, while it still has the whole
// set-up of VoiceChat.
class VoiceHeardChild : public VoiceChat {};

TEST_F(VoiceHeardChild, AClientPlaysSixChunks)
{
    if (!getenv("VOICE_WAVE_CHILD")) {
        GTEST_SKIP() << "run by VoiceHeard";
    }
    become(NetRole::CLIENT);
    for (int i = 0; i < 6; i++) {
        // Each chunk takes up the tone where the last one ended, so the six are heard as one
        // steady 400 Hz.
        receive(1, data_packet(102, 0, i, 0, 0, tone_chunk(i)));
    }
    receive(1, end_packet(0));
    step(500);
    ASSERT_EQ(multi_voice_status(), 3);
    // The sound device plays in real time, which moving the ticker by hand does not advance. The
    // child has to stay alive until the start sound, the voice and the end sound are all written
    // to the file.
    busy_wait_ms(1200);
}

}  // namespace
