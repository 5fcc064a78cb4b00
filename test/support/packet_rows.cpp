/*
 * Builds a table of sample packets for handler tests: the bytes as a sender writes them, the
 * length the handler must consume, and pokes that each overwrite one field with a chosen value. A
 * Row writes one packet, collects its pokes by byte offset, and expect() appends the result to the
 * vector that build_rows() passes from group to group. packet_rows() builds the table on its first
 * call and shares it from then on, and packet_poked() applies one poke to a copy of a row's bytes.
 * The stated length and the bytes written are not compared here.
 */
#include "support/packet_rows.h"

#include "missionui/missionscreencommon.h"
#include "network/multi.h"
#include "network/multi_packet.h"

#include <cstring>

namespace testutil {

namespace {

// DROPS and KEPT fill a poke's last field and speak of the packet's reading, not of its effect. A
// value can be KEPT although, as several poke names say, the family or the squad code drops it
// afterwards.
const bool DROPS = true;
const bool KEPT = false;
// The direction belongs to a row because one type can have a different layout each way:
// GAME_UPDATE from the server ends in an int that the client's form does not have.
const bool TO_SERVER = true;
const bool TO_CLIENT = false;

// One row being written: the fields in the sender's order, then the length
// the handler must consume (stated apart from the fields, as a check of
// both).
class Row {
public:
    // The header put here is the leading 1 of the expect() sums, so the first field of a packet
    // sits at offset 1. The writer works in this object's own buffer_, so a Row is used in place
    // and not copied.
    Row(std::vector<PacketRow> &rows, const char *name, ubyte type, bool to_server)
        : rows_(rows), writer_(buffer_, MAX_PACKET_SIZE)
    {
        row_.name = name;
        row_.type = type;
        row_.to_server = to_server;
        writer_.put_header(type);
    }
    Row &u8(int v)
    {
        // The cast keeps the low 8 bits, so an int such as 255 or 0xFF can be given directly;
        // u16() does the same with 16 bits.
        writer_.put_ubyte((ubyte)v);
        return *this;
    }
    Row &u16(int v)
    {
        writer_.put_ushort((ushort)v);
        return *this;
    }
    Row &i32(int v)
    {
        writer_.put_int(v);
        return *this;
    }
    Row &f32(float v)
    {
        writer_.put_float(v);
        return *this;
    }
    Row &vec(float x, float y, float z)
    {
        writer_.put_vector(vec3d{x, y, z});
        return *this;
    }
    Row &str(const std::string &text)
    {
        // A string takes an int length and then its characters without a terminator: "Pilot"
        // counts as 4 + 5 = 9 bytes in the sums below, and an empty string as 4.
        writer_.put_string(text.c_str());
        return *this;
    }
    // count bytes of a record laid out by its packet, each fill.
    Row &raw(int count, int fill = 0x5A)
    {
        for (int i = 0; i < count; i++) {
            writer_.put_ubyte((ubyte)fill);
        }
        return *this;
    }
    // The offset of the next field.
    int at() const { return writer_.length(); }
    // The flags go into the row and not into the bytes, as the count of teams() does. They state a
    // condition at the receiving end, such as NPF_HOST for a request meant for the host.
    Row &local_flags(uint flags)
    {
        row_.local_flags = flags;
        return *this;
    }
    Row &teams(int count)
    {
        row_.mission_teams = count;
        return *this;
    }
    // Only notes the change; the row's own bytes keep the good value. Since an offset is all it
    // needs, a poke may be noted before its field is written, but it must come before expect(),
    // which copies the row into the table.
    Row &poke(const char *what, int offset, int width, int value, bool drops)
    {
        row_.pokes.push_back(PacketPoke{what, offset, width, value, drops});
        return *this;
    }
    // Ends a row and must be the last call on it: fields or pokes added later would not reach the
    // copy in the table, and a second call would append a second row.
    void expect(int length)
    {
        row_.length = length;
        // If a field did not fit the buffer, bytes stays empty and the row still goes in with its
        // length, so a packet cut short is not taken for a whole one.
        if (!writer_.failed()) {
            row_.bytes.assign(buffer_, buffer_ + writer_.length());
        }
        rows_.push_back(row_);
    }

private:
    std::vector<PacketRow> &rows_;
    ubyte buffer_[MAX_PACKET_SIZE];
    packet_writer writer_;
    PacketRow row_;
};

// A string's int length pushed past the buffer, and negative.
void string_pokes(Row &r, int offset)
{
    // The offset is that of the length, not of the text. 600 is more than a whole packet: the
    // largest rows below, such as the first WSS_UPDATE piece with 1 + 13 + 498, come to 512 bytes.
    r.poke("string length past the buffer", offset, 4, 600, DROPS);
    r.poke("negative string length", offset, 4, -1, DROPS);
}

void joining_rows(std::vector<PacketRow> &rows)
{
    Row(rows, "JOIN_REQUEST", 0xB1, TO_SERVER).raw(164).expect(165);
    {
        Row r(rows, "JOIN_ACCEPTED into a mission in progress, with a team", 0xB2, TO_CLIENT);
        r.i32(1);
        const int name = r.at();
        r.str("mission01.cv2").u8(1);
        const int team = r.at();
        r.u8(1);
        const int skill = r.at();
        r.i32(2);
        const int index = r.at();
        r.i32(3).u16(203).i32(0x8);
        string_pokes(r, name);
        // These values sit just outside what the handler may take: 2 as a team, 5 as a skill level
        // and 12 as a net-player index. The same limits return in later groups, so a change to one
        // of them touches many rows.
        r.poke("team 2", team, 1, 2, DROPS);
        r.poke("skill level 5", skill, 4, 5, DROPS);
        r.poke("net-player index 12", index, 4, 12, DROPS);
        r.poke("net-player index -1", index, 4, -1, DROPS);
        r.expect(1 + 4 + 17 + 1 + 1 + 4 + 4 + 2 + 4);
    }
    // Without a mission in progress the name and the two bytes after it are not sent, which leaves
    // four ints and a short: 1 + 4 + 4 + 4 + 2 + 4 = 19.
    Row(rows, "JOIN_ACCEPTED as a player", 0xB2, TO_CLIENT).i32(8).i32(1).i32(0).u16(7).i32(0).expect(19);
    Row(rows, "JOIN_REJECTED", 0xB3, TO_CLIENT).i32(7).expect(5);
    {
        Row r(rows, "NEW_PLAYER", 0xB4, TO_CLIENT);
        const int index = r.at();
        // The 16 raw bytes have the size of an address as PacketBuilder::addr() writes it: 4 + 4 +
        // 6 + 2.
        r.i32(4).raw(16).u16(104).i32(0x1);
        const int callsign = r.at();
        r.str("Pilot").str("pilot.pcx").str("").str("Squad");
        const int team = r.at();
        r.u8(1);
        r.poke("net-player index 12", index, 4, 12, DROPS);
        string_pokes(r, callsign);
        r.poke("team 2", team, 1, 2, DROPS);
        r.expect(1 + 4 + 16 + 2 + 4 + 9 + 13 + 4 + 9 + 1);
    }
    // Both forms share one body; joining in progress adds a short to each entry. An entry is 62
    // bytes (1 + 4 + 16 + 2 + 9 + 13 + 4 + 9 + 4), so the packet is 126 bytes, or 130 with the two
    // shorts.
    for (int ingame = 0; ingame < 2; ingame++) {
        Row r(rows, ingame ? "NEW_CLIENT_DETAILS to a newcomer joining in progress" : "NEW_CLIENT_DETAILS", 0xBB,
              TO_CLIENT);
        if (ingame) {
            r.local_flags(NPF_ACCEPT_INGAME | NPF_ACCEPT_PLAYER);
        }
        int index = 0;
        for (int e = 0; e < 2; e++) {
            r.u8(0);
            // Overwritten on each pass, so the poke below hits the second entry. The handler has
            // then read a good entry before it meets the bad index.
            index = r.at();
            // Slots the receiver has free: entry 1 is its server.
            r.i32(3 + e).raw(16).u16(103 + e).str("Pilot").str("pilot.pcx").str("").str("Squad").i32(0x1);
            if (ingame) {
                r.u16(0x1234 + e);
            }
        }
        const int end = r.at();
        r.u8(2);
        r.poke("net-player index 12", index, 4, 12, DROPS);
        // A 0 leads each entry and 2 closes the list. 1 also ends this packet but says that more
        // follows in another one, so it is kept, while 3 has no meaning and drops the packet.
        r.poke("unknown end marker", end, 1, 3, DROPS);
        r.poke("more in another packet", end, 1, 1, KEPT);
        r.expect(1 + 2 * (62 + (ingame ? 2 : 0)) + 1);
    }
    {
        Row r(rows, "RESTRICTED_JOIN_QUERY with a callsign longer than its field", 0x27, TO_SERVER);
        r.u8(0).u8(0);
        const int text = r.at();
        r.str("Callsign that is longer than its field");
        string_pokes(r, text);
        // All 38 characters count although the field they go to is shorter. The handler has to
        // read the whole text, or whatever follows it would be read from the wrong place.
        r.expect(1 + 2 + 4 + 38);
    }
    Row(rows, "RESTRICTED_JOIN_QUERY question to the host", 0x27, TO_CLIENT)
        .local_flags(NPF_HOST)
        .u8(0)
        .u8(3)
        .str("Gamma")
        .expect(1 + 2 + 4 + 5);
    // The length is due in full, 1 + 2 + 4 + 4 = 11, also when the sender has no right to answer:
    // ignoring a packet does not excuse the handler from consuming it.
    Row(rows, "RESTRICTED_JOIN_QUERY answer from a player who is not the host", 0x27, TO_SERVER)
        .u8(1)
        .u8(1)
        .str("null")
        .expect(1 + 2 + 4 + 4);
}

void finding_rows(std::vector<PacketRow> &rows)
{
    Row(rows, "GAME_QUERY", 0xE2, TO_SERVER).expect(1);
    {
        Row r(rows, "GAME_INFO_REPLY with a name longer than its field", 0xE1, TO_CLIENT);
        r.u8(46).u8(46);
        const int name = r.at();
        r.str("A netgame name that runs past its field").str("m.cv2").str("Title").u8(3).u16(0x81);
        string_pokes(r, name);
        r.expect(1 + 2 + 43 + 9 + 9 + 1 + 2);
    }
    Row(rows, "GAME_INFO request", 0xE8, TO_SERVER).u8(0).expect(2);
    {
        Row r(rows, "GAME_INFO description", 0xE8, TO_CLIENT);
        r.u8(1);
        const int text = r.at();
        r.str(std::string(300, 'd'));
        string_pokes(r, text);
        r.expect(1 + 1 + 4 + 300);
    }
    Row(rows, "GAME_LIST_REQUEST", 0xB5, TO_SERVER).expect(1);
    {
        Row r(rows, "GAME_LIST_REPLY of missions", 0xB6, TO_CLIENT);
        const int kind = r.at();
        // The kind comes before the entries and 1 stands for missions. Each entry is led by a 0
        // and takes 1 + 10 + 9 + 4 + 1 + 4 + 1 = 30 bytes; a 1 where the next 0 would be ends the
        // list.
        r.u8(1);
        for (int e = 0; e < 2; e++) {
            r.u8(0).str("m1.cv2").str("First").i32(1).u8(8).i32(3).u8(1);
        }
        r.u8(1);
        r.poke("list kind 3", kind, 1, 3, DROPS);
        r.expect(1 + 1 + 2 * (1 + 10 + 9 + 4 + 1 + 4 + 1) + 1);
    }
    // An empty list is the kind followed at once by the end marker, 3 bytes with the header.
    Row(rows, "GAME_LIST_REPLY of no missions", 0xB6, TO_CLIENT).u8(1).u8(1).expect(3);
    {
        Row r(rows, "GAME_LIST_REPLY of missions with names longer than their fields", 0xB6, TO_CLIENT);
        r.u8(1).u8(0);
        const int name = r.at();
        r.str(std::string(40, 'f')).str(std::string(45, 'n')).i32(0xA).u8(12).i32(-1).u8(255);
        const int end = r.at();
        r.u8(1);
        string_pokes(r, name);
        // Here an unknown marker counts as the end of the list, unlike in NEW_CLIENT_DETAILS,
        // where it drops the packet.
        r.poke("unknown marker ends the packet", end, 1, 7, KEPT);
        r.expect(1 + 1 + 1 + 44 + 49 + 4 + 1 + 4 + 1 + 1);
    }
    Row(rows, "GAME_INFO of an unknown sub-code", 0xE8, TO_SERVER).u8(5).expect(2);
    // The two leading bytes differ from the 46 of the row above, yet the layout is the same and
    // the packet must be consumed to its end: 1 + 2 + 15 + 1 + 2 = 21.
    Row(rows, "GAME_INFO_REPLY of another version", 0xE1, TO_CLIENT)
        .u8(45)
        .u8(45)
        .str("g")
        .str("m")
        .str("t")
        .u8(0)
        .u16(0)
        .expect(1 + 2 + 15 + 1 + 2);
    // Kind 2 has shorter entries than kind 1: after the names come one int and one byte, without
    // the second int and the last byte of a mission. An entry is therefore 1 + 9 + 8 + 4 + 1 = 23
    // bytes.
    Row(rows, "GAME_LIST_REPLY of campaigns", 0xB6, TO_CLIENT)
        .u8(2)
        .u8(0)
        .str("c.cc2")
        .str("Camp")
        .i32(1)
        .u8(4)
        .u8(1)
        .expect(1 + 1 + 1 + 9 + 8 + 4 + 1 + 1);
}

void state_rows(std::vector<PacketRow> &rows)
{
    for (int from_server = 0; from_server < 2; from_server++) {
        Row r(rows, from_server ? "GAME_UPDATE from the server" : "GAME_UPDATE from a client", 0xE3,
              from_server ? TO_CLIENT : TO_SERVER);
        const int name = r.at();
        r.str("Game").str("m.cv2").str("Title").str("");
        for (int i = 0; i < 7; i++) {
            r.i32(i - 1);
        }
        r.u8(1);
        // The int at the end comes from the server only, so the lengths are 60 bytes from a client
        // and 64 from the server.
        if (from_server) {
            r.i32(3);
        }
        string_pokes(r, name);
        r.expect(1 + 8 + 9 + 9 + 4 + 28 + 1 + (from_server ? 4 : 0));
    }
    {
        Row r(rows, "NETPLAYER_UPDATE", 0xE4, TO_CLIENT);
        int slot = 0;
        for (int e = 0; e < 2; e++) {
            r.u8(0).u16(101 + e).i32(10);
            slot = r.at();
            r.i32(e).i32(-1).u8(0);
        }
        const int end = r.at();
        r.u8(255);
        r.poke("unknown end marker", end, 1, 7, DROPS);
        r.poke("slot 12", slot, 4, 12, DROPS);
        r.poke("slot -2", slot, 4, -2, DROPS);
        r.poke("slot at the largest int", slot, 4, 0x7FFFFFFF, DROPS);
        // -1 is the valid value for no slot, so the lower limit lies between -1 and -2. Like the
        // other slot pokes this one changes the second record, the last offset the loop stored.
        r.poke("no slot", slot, 4, -1, KEPT);
        r.expect(1 + 2 * 16 + 1);
    }
    {
        Row r(rows, "PLAYER_SETTINGS", 0x21, TO_CLIENT);
        int team = 0;
        for (int e = 0; e < 2; e++) {
            r.u8(0).u16(101 + e);
            team = r.at();
            r.i32(e).i32(0).i32(e);
        }
        const int end = r.at();
        r.u8(255);
        // The offsets lead from the team of the second record: the wing is 4 bytes on and the
        // position 8. That record holds wing 0, so a position of -1 contradicts it and is dropped
        // although both values could be valid by themselves.
        r.poke("team 2", team, 4, 2, DROPS);
        r.poke("wing 3", team + 4, 4, 3, DROPS);
        r.poke("wing far past any table", team + 4, 4, 0x25000000, DROPS);
        r.poke("position 4 in the wing", team + 8, 4, 4, DROPS);
        r.poke("a wing without a position", team + 8, 4, -1, DROPS);
        r.poke("unknown end marker", end, 1, 0x80, DROPS);
        r.expect(1 + 2 * 15 + 1);
    }
    {
        Row r(rows, "CLIENT_STATUS paused, with a ship report", 0x29, TO_CLIENT);
        // Bit 0x1 of the first byte brings the net-player's short, bit 0x2 the ship report, and
        // the last int is there in any case. With 0x3 this gives 34 bytes, and with 0, as in the
        // row after this block, just 1 + 1 + 4 = 6.
        r.u8(0x3).u16(101).u8(90).raw(4, 50).u8(3).raw(3, 75).u8(0).f32(0.5f);
        const int banks = r.at();
        r.i32(2).i32(10).i32(20).i32(-1);
        r.poke("negative secondary bank count", banks, 4, -1, DROPS);
        // 100 banks would need 400 bytes of ints where 12 are left, so the count has to be checked
        // against the data before the ints are read.
        r.poke("bank count past the buffer", banks, 4, 100, DROPS);
        r.expect(1 + 1 + 2 + 5 + 1 + 3 + 1 + 4 + 4 + 8 + 4);
    }
    Row(rows, "CLIENT_STATUS with the loss alone", 0x29, TO_CLIENT).u8(0).i32(5).expect(6);
    {
        // Six banks are more than a ship has but are all in the packet, so this is a good row: the
        // handler must step over the surplus ints to reach the int after them. 1 + 1 + 5 + 1 + 1 +
        // 4 + 4 + 24 + 4 = 45.
        Row r(rows, "CLIENT_STATUS with more secondary banks than a ship has", 0x29, TO_CLIENT);
        r.u8(0x2).u8(100).raw(4, 100).u8(0).u8(0).f32(1.0f).i32(6);
        for (int b = 0; b < 6; b++) {
            r.i32(b);
        }
        r.i32(-1).expect(1 + 1 + 5 + 1 + 1 + 4 + 4 + 24 + 4);
    }
    Row(rows, "FILE_SIG_REQUEST reaching a server", 0x09, TO_SERVER).str("../up.cv2").expect(14);
    {
        Row r(rows, "FILE_SIG_REQUEST", 0x09, TO_CLIENT);
        // at() is asked before str() writes, so it gives the offset of the string's length. The
        // rows that poke at r.at() rely on the same order: note the poke first, then write the
        // field.
        string_pokes(r, r.at());
        r.str("mission01.cv2").expect(18);
    }
    Row(rows, "FILE_SIG_INFO", 0x06, TO_SERVER).u16(0xBEEF).i32(4096).expect(7);
}

void leaving_rows(std::vector<PacketRow> &rows)
{
    // The walks of the table go on from the same sender, so these rows name
    // players whose removal would not take the sender away: one no longer
    // in the game, and on the server another player than the sender.
    Row(rows, "PLAYER_LEFT of a player no longer in the game", 0xC2, TO_CLIENT).u8(255).u16(102).expect(4);
    Row(rows, "PLAYER_LEFT kick of another player than the sender", 0xC2, TO_SERVER).u8(0).u16(100).expect(4);
    {
        Row r(rows, "LEAVE_NOTICE longer than its field", 0xC1, TO_CLIENT);
        string_pokes(r, r.at());
        r.str(std::string(300, 'x')).expect(305);
    }
    Row(rows, "QUIT_ORDER", 0xC9, TO_CLIENT).i32(2).expect(5);
    Row(rows, "QUIT_WITH_REASON", 0xD9, TO_CLIENT).u8(255).u8(1).expect(3);
    Row(rows, "HOST_CHANGED", 0xB9, TO_CLIENT).u16(101).i32(0).expect(7);
    Row(rows, "PING", 0xD5, TO_SERVER).expect(1);
    Row(rows, "PONG", 0xD6, TO_CLIENT).expect(1);
    Row(rows, "SERVER_HEARTBEAT", 0xB7, TO_CLIENT).i32(0x50000).u8(1).expect(6);
    Row(rows, "MULTI_PAUSE_REQUEST", 0xB8, TO_SERVER).u8(1).expect(2);
    Row(rows, "KICK_PLAYER", 0x17, TO_SERVER).u16(102).i32(1).i32(0).expect(11);
    {
        // The defaults of the options record in its layout.
        Row r(rows, "NETGAME_OPTIONS netgame record", 0x28, TO_CLIENT);
        // The sub-code 0 is followed by a record of 32 bytes: four bytes, two ints, five bytes
        // with the skill level second among them, and four ints. With header and sub-code that
        // makes 34.
        r.u8(0).u8(2).u8(3).u8(0).u8(0).i32(3).i32(2).u8(2);
        const int skill = r.at();
        r.u8(1).u8(10).u8(0).i32(2000).i32(5000).i32(-65536).i32(9999);
        r.poke("skill level 5", skill, 1, 5, DROPS);
        r.expect(34);
    }
    Row(rows, "NETGAME_OPTIONS local options", 0x28, TO_SERVER).u8(1).i32(5).i32(2).expect(10);
    {
        Row r(rows, "NETGAME_OPTIONS name and password", 0x28, TO_SERVER);
        r.u8(2);
        const int name = r.at();
        r.str("Game").i32(3).i32(0);
        const int password = r.at();
        r.str("nineteen characters");
        string_pokes(r, password);
        // The text has 19 characters, the most this field takes, and 20 drops the packet. That is
        // stricter than for the long callsigns and descriptions of other rows, which are read
        // whole and kept.
        r.poke("password of 20 characters", password, 4, 20, DROPS);
        r.poke("name of 33 characters", name, 4, 33, DROPS);
        r.expect(1 + 1 + 8 + 4 + 4 + 4 + 19);
    }
    // The int after the name changes what ends the packet: with 3, as above, a password string
    // follows, with 5 an int. The 12 in the sum are the three ints.
    Row(rows, "NETGAME_OPTIONS name and rank limit", 0x28, TO_SERVER)
        .u8(2)
        .str("Game")
        .i32(5)
        .i32(0)
        .i32(3)
        .expect(1 + 1 + 8 + 12);
    {
        Row r(rows, "NETGAME_OPTIONS mission choice", 0x28, TO_SERVER);
        r.u8(3).i32(0x1).i32(3).u8(0);
        const int name = r.at();
        r.str("m.cv2");
        string_pokes(r, name);
        r.poke("name of 33 characters", name, 4, 33, DROPS);
        r.expect(1 + 1 + 9 + 9);
    }
    // The name is refused because it holds a path, but only after it was read: 1 + 1 + 9 + 12 = 23
    // bytes are consumed.
    Row(rows, "NETGAME_OPTIONS mission choice of a path, refused", 0x28, TO_SERVER)
        .u8(3)
        .i32(0x1)
        .i32(3)
        .u8(0)
        .str("../m.cv2")
        .expect(1 + 1 + 9 + 12);
    Row(rows, "NETGAME_OPTIONS unknown sub-code", 0x28, TO_SERVER).u8(9).expect(2);
}

void ingame_rows(std::vector<PacketRow> &rows)
{
    {
        Row r(rows, "SHIPS_INGAME_PACKET", 0xC6, TO_CLIENT);
        // This ship is in wing 0 and so carries one more int after the wing, 36 bytes in all. The
        // next one has 0xFFFF for no wing and ends there, with 32 bytes. A handler that read the
        // int regardless would lose its place at the end marker.
        r.u8(0).str("Alpha 1").u16(0x1001).i32(0).i32(0).i32(0x40);
        const int team = r.at();
        r.i32(1);
        const int wing = r.at();
        r.u16(0).i32(1);
        r.u8(0).str("Station").u16(0x1002).i32(0).i32(0).i32(0).i32(0).u16(0xFFFF);
        const int end = r.at();
        r.u8(3);
        r.poke("team 10", team, 4, 10, DROPS);
        r.poke("wing 25", wing, 2, 25, DROPS);
        // The wing is a short in the packet, so -2 goes in as 0xFFFE and is recognised as negative
        // only if the field is read as signed.
        r.poke("wing -2", wing, 2, -2, DROPS);
        r.poke("unknown end marker", end, 1, 4, DROPS);
        r.poke("more in another packet", end, 1, 2, KEPT);
        r.expect(1 + 36 + 32 + 1);
    }
    {
        Row r(rows, "INGAME_SHIP_REQUEST request", 0x04, TO_SERVER);
        r.poke("unknown sub-type", r.at(), 4, 9, DROPS);
        r.i32(1).u16(0x1001).expect(7);
    }
    {
        Row r(rows, "INGAME_SHIP_REQUEST grant", 0x04, TO_CLIENT);
        // The int in front is the sub-type: 1 asks for a ship, 2 grants it, 3 denies it and 4
        // tells that a ship was taken. Each has its own layout, here 58 bytes against 5 for a
        // denial.
        r.i32(2).vec(1, 2, 3).raw(17).i32(0x10000).i32(1);
        const int energy = r.at();
        r.u8(4).u8(4).u8(4).u8(0);
        const int primary = r.at();
        r.u8(1);
        const int secondary = r.at();
        r.u8(0xFF);
        const int ammo = r.at();
        r.u8(4).raw(4, 20).u8(3).raw(3, 0).u8(1);
        r.poke("current primary bank 3", primary, 1, 3, DROPS);
        r.poke("current secondary bank 4", secondary, 1, 4, DROPS);
        r.poke("more secondary banks than fit", ammo, 1, 200, DROPS);
        r.poke("five secondary banks", ammo, 1, 5, DROPS);
        r.poke("energy index 13", energy, 1, 13, DROPS);
        // The primary count lies 5 bytes after the secondary one: the count byte itself and its 4
        // banks. The sum ammo + 5 holds only while this row has 4 secondary banks.
        r.poke("four primary banks", ammo + 5, 1, 4, DROPS);
        r.expect(1 + 4 + 12 + 17 + 4 + 4 + 4 + 2 + 5 + 4 + 1);
    }
    Row(rows, "INGAME_SHIP_REQUEST denial", 0x04, TO_CLIENT).i32(3).expect(5);
    {
        Row r(rows, "INGAME_SHIP_REQUEST ship taken", 0x04, TO_CLIENT);
        r.i32(4);
        r.poke("net-player index 12", r.at(), 4, 12, DROPS);
        r.i32(2).u16(0x1001).expect(11);
    }
    Row(rows, "INGAME_SHIP_UPDATE", 0x03, TO_CLIENT).u16(0x1001).i32(0).raw(20).expect(27);
    {
        Row r(rows, "RESPAWN_NOTICE of a player", 0x07, TO_CLIENT);
        r.u8(1);
        // Signature 0 names no object and drops the notice, for a player as for an AI ship further
        // down.
        r.poke("signature 0", r.at(), 2, 0, DROPS);
        r.u16(0x1003).vec(5, 6, 7).u16(101);
        r.poke("primary bank 3", r.at(), 1, 3, DROPS);
        // 0xFF says that no bank is selected and is kept, so the handler must look for it before
        // it compares the bank with its limit of 3.
        r.poke("no primary bank", r.at(), 1, 0xFF, KEPT);
        r.u8(0);
        r.poke("secondary bank 4", r.at(), 1, 4, DROPS);
        r.u8(1).u8(1);
        // The short packs one energy level into each group of four bits. 0xD44 puts 13 into the
        // highest group, the shields, and 0x44F puts 15 into the lowest, the engines. Four bits
        // can hold these numbers, so the handler has to refuse them itself.
        r.poke("shield energy level 13", r.at(), 2, 0xD44, DROPS);
        r.poke("engine energy level 15", r.at(), 2, 0x44F, DROPS);
        r.u16(0x444);
        string_pokes(r, r.at());
        r.str("Alpha 1").expect(1 + 1 + 2 + 12 + 2 + 3 + 2 + 11);
    }
    // The same layout as above with a 40-character name. 27 is the rest of the packet with the
    // name's length: 1 + 1 + 2 + 12 + 2 + 3 + 2 + 4.
    Row(rows, "RESPAWN_NOTICE of a player with a name past a ship name's room", 0x07, TO_CLIENT)
        .u8(1)
        .u16(0x1003)
        .vec(5, 6, 7)
        .u16(101)
        .u8(0)
        .u8(0)
        .u8(0)
        .u16(0x444)
        .str(std::string(40, 'N'))
        .expect(27 + 40);
    Row(rows, "RESPAWN_NOTICE request", 0x07, TO_SERVER).u8(2).u8(1).expect(3);
    {
        Row r(rows, "RESPAWN_NOTICE of an AI ship", 0x07, TO_CLIENT);
        r.u8(3);
        r.poke("signature 0", r.at(), 2, 0, DROPS);
        r.u16(0x1004).expect(4);
    }
    Row(rows, "RESPAWN_NOTICE unknown sub-code", 0x07, TO_CLIENT).u8(9).expect(2);
}

void mission_start_rows(std::vector<PacketRow> &rows)
{
    {
        Row r(rows, "PLAYER_SHIP_ASSIGNMENT", 0x01, TO_CLIENT);
        const int first = r.at();
        int cls = 0, slot = 0;
        for (int e = 0; e < 2; e++) {
            // In this packet 0xFF leads a record and 0 ends the list, the reverse of most lists
            // above. A record is 1 + 2 + 2 + 4 + 4 = 13 bytes, and the class and slot pokes hit
            // the second one.
            r.u8(0xFF).u16(101 + e).u16(0x1001 + e);
            cls = r.at();
            r.i32(5);
            slot = r.at();
            r.i32(e);
        }
        r.u8(0);
        r.poke("ship class 130", cls, 4, 130, DROPS);
        r.poke("slot 12", slot, 4, 12, DROPS);
        r.poke("unknown record marker", first, 1, 7, DROPS);
        r.expect(1 + 2 * 13 + 1);
    }
    Row(rows, "PLAYER_SHIP_ASSIGNMENT without records", 0x01, TO_CLIENT).u8(0).expect(2);
    Row(rows, "SHIP_FLAGS_SYNC", 0x02, TO_SERVER).u8(1).u8(0).expect(3);
    {
        Row r(rows, "START_GAME_INFO campaign", 0x11, TO_SERVER);
        r.i32(0);
        r.poke("is-campaign 2", r.at(), 1, 2, DROPS);
        // With the is-campaign byte at 1 one more byte stands before the name; the mission row
        // below has 0 there and goes straight on to the name.
        r.u8(1).u8(1);
        string_pokes(r, r.at());
        r.str("campaign").expect(1 + 4 + 2 + 12);
    }
    Row(rows, "START_GAME_INFO mission", 0x11, TO_SERVER).i32(0).u8(0).str("m.cv2").expect(1 + 4 + 1 + 9);
    {
        Row r(rows, "START_GAME_INFO sync mode", 0x11, TO_SERVER);
        r.poke("sync mode 3", r.at(), 4, 3, DROPS);
        r.poke("sync mode -1", r.at(), 4, -1, DROPS);
        // A mode other than 0 ends the packet after the int, while 0 brings the campaign or
        // mission choice of the rows above.
        r.i32(1).expect(5);
    }
    {
        Row r(rows, "LOAD_MISSION_NOW", 0x08, TO_CLIENT);
        string_pokes(r, r.at());
        r.str("mission01.cv2").expect(18);
    }
    // One short and seven ints make 1 + 2 + 28 = 31 bytes. The weapon drop and the team-select
    // drop share this layout, so their difference lies in the values alone.
    Row(rows, "WSS_CHANGE_REQUEST weapon drop", 0x15, TO_SERVER)
        .u16(101).i32(-1).i32(3).i32(3).i32(-1).i32(0).i32(-1).i32(1).expect(31);
    Row(rows, "WSS_CHANGE_REQUEST team-select drop", 0x15, TO_SERVER)
        .u16(101).i32(0).i32(1).i32(2).i32(0).i32(-1).i32(4).i32(2).expect(31);
    {
        Row r(rows, "WSS_UPDATE", 0x16, TO_CLIENT);
        const int team = r.at();
        r.u8(1);
        const int length = r.at();
        r.i32(276);
        const int ship_class = r.at();
        // The block begins with the pools: ship classes with a byte count up to 0xFF, here 5
        // bytes, then weapon classes with a short count up to 0xFF, here 4. Twelve slots of 22
        // bytes and 3 closing bytes bring it to 5 + 4 + 264 + 3 = 276.
        r.u8(3).u8(2).u8(7).u8(1).u8(0xFF);
        r.u8(10).u16(5).u8(0xFF);
        for (int s = 0; s < 12; s++) {
            r.u8(s == 0 ? 3 : 0xFF);
            for (int b = 0; b < 7; b++) {
                r.u8(b == 0 ? 10 : 0xFF).u16(b == 0 ? 1 : 0);
            }
        }
        r.u8(0xFF).u16(101);
        r.poke("team 2", team, 1, 2, DROPS);
        // Header, team and length take 6 bytes of a packet, which leaves room for a block of 506,
        // so 507 is the first length that cannot be true.
        r.poke("block longer than a packet's room", length, 4, 507, DROPS);
        r.poke("empty block", length, 4, 0, DROPS);
        // The contents are still 276 bytes, so a length of 275 ends the block in the middle of its
        // last short.
        r.poke("block shorter than its contents", length, 4, 275, DROPS);
        r.poke("negative block length", length, 4, -1, DROPS);
        r.poke("ship class 130 in the pool", ship_class, 1, 130, DROPS);
        r.expect(1 + 1 + 4 + 276);
    }
    // A block of more than one packet goes in pieces: team with the piece
    // bit, the block's length, the piece's offset and length, the piece.
    {
        Row r(rows, "WSS_UPDATE first piece", 0x16, TO_CLIENT);
        const int team = r.at();
        r.u8(0x80);
        const int total = r.at();
        r.i32(900);
        const int offset = r.at();
        r.i32(0);
        const int length = r.at();
        // The largest piece: 14 bytes stand before it, and 14 + 498 = 512 fills the packet. That
        // is why 499 is refused below.
        r.i32(498).raw(498, 0x01);
        // 0x82 is team 2 with the piece bit 0x80 still set, so the piece layout is read and the
        // team alone is wrong.
        r.poke("team 2", team, 1, 0x82, DROPS);
        // A block of 506 bytes fits one packet and has no business in pieces. Pieces begin at 507,
        // where the whole form ends, so no length is accepted in both forms.
        r.poke("a block that fits one packet", total, 4, 506, DROPS);
        r.poke("a block past the largest", total, 4, LOADOUT_BLOCK_MAX_BYTES + 1, DROPS);
        r.poke("offset past the block", offset, 4, 900, DROPS);
        r.poke("negative offset", offset, 4, -1, DROPS);
        r.poke("negative piece", length, 4, -1, DROPS);
        r.poke("empty piece", length, 4, 0, DROPS);
        r.poke("piece longer than a packet's room", length, 4, 499, DROPS);
        r.expect(1 + 13 + 498);
    }
    {
        Row r(rows, "WSS_UPDATE last piece", 0x16, TO_CLIENT);
        // The second piece starts where the first one ended, at 498, and closes the block exactly:
        // 498 + 402 = 900. One byte more would write past the block.
        r.u8(0x81).i32(900).i32(498);
        const int length = r.at();
        r.i32(402).raw(402, 0x01);
        r.poke("piece past the block's end", length, 4, 403, DROPS);
        r.expect(1 + 13 + 402);
    }
    {
        Row r(rows, "POST_SYNC_DATA", 0x20, TO_CLIENT);
        // The request byte matters only to the host. This receiver is none, so a 1 is kept and the
        // data is still read; the row with NPF_HOST below shows the request form, which is 2 bytes
        // long.
        r.poke("request byte set, on a client that is not the host", r.at(), 1, 1, KEPT);
        r.u8(0);
        const int removed = r.at();
        r.u8(2).u16(0x1005).u16(0x1006).u8(2);
        // Offsets into the first ship record, which is a signature of 2 bytes, then the class and
        // the slot.
        const int cls = r.at() + 2;
        const int slot = r.at() + 3;
        r.u16(0x1001).u8(4).u8(1).u16(0x1002).u8(4).u8(2);
        const int settings = r.at();
        for (int s = 0; s < 2; s++) {
            // A record of settings is 20 bytes: the signature, the two bank counts at 2 and 3, the
            // current banks at 4 and 5, two primary classes from 6, three secondary banks of 3
            // bytes, a flag byte at 17 and the energy short at 18. The pokes below count on these
            // offsets, so a changed bank count moves them.
            r.u16(0x1001 + s).u8(2).u8(3).u8(0).u8(0xFF).u8(1).u8(0xFF);
            for (int b = 0; b < 3; b++) {
                r.u8(b).u16(10);
            }
            r.u8(0x5).u16(0x444);
        }
        r.poke("shield level 13", settings + 18, 2, 0xD44, DROPS);
        r.poke("engine level 15", settings + 18, 2, 0x44F, DROPS);
        r.poke("25 removed ships", removed, 1, 25, DROPS);
        r.poke("ship class 130", cls, 1, 130, DROPS);
        r.poke("slot 12", slot, 1, 12, DROPS);
        r.poke("4 primary banks", settings + 2, 1, 4, DROPS);
        r.poke("5 secondary banks", settings + 3, 1, 5, DROPS);
        r.poke("current secondary bank 4", settings + 5, 1, 4, DROPS);
        // As a signed byte 0xFE is -2. The record itself holds 0xFF, or -1, as its second primary
        // class and is good, so a plain test for negative would refuse too much.
        r.poke("primary weapon class -2", settings + 6, 1, 0xFE, DROPS);
        r.expect(1 + 1 + 1 + 4 + 1 + 8 + 40);
    }
    Row(rows, "POST_SYNC_DATA request to the host", 0x20, TO_CLIENT).local_flags(NPF_HOST).u8(1).expect(2);
    {
        Row r(rows, "WSS_SLOTS_DATA", 0x22, TO_CLIENT);
        r.u8(1);
        const int team = r.at();
        r.u8(0).u8(1);
        const int slot = r.at();
        for (int s = 0; s < 12; s++) {
            // The slots are as large as those of WSS_UPDATE, 22 bytes, but the order differs: all
            // seven weapon classes come first and then the seven counts. The first weapon class is
            // therefore the byte right after the ship class.
            r.u8(s < 4 ? 3 : 0xFF);
            for (int b = 0; b < 7; b++) {
                r.u8(b < 2 ? 10 : 0xFF);
            }
            for (int b = 0; b < 7; b++) {
                r.u16(b < 2 ? 1 : 0);
            }
        }
        r.poke("team 2", team, 1, 2, DROPS);
        r.poke("ship class 130", slot, 1, 130, DROPS);
        r.poke("weapon class 200", slot + 1, 1, 200, DROPS);
        r.expect(1 + 3 + 264);
    }
    Row(rows, "WSS_SLOTS_DATA request to the host", 0x22, TO_CLIENT).local_flags(NPF_HOST).u8(1).u8(1).u8(1).expect(4);
    Row(rows, "JUMP_INTO_GAME", 0x0A, TO_CLIENT).expect(1);
    {
        Row r(rows, "JUMP_INTO_GAME to a player joining in progress", 0x0A, TO_CLIENT);
        // The flag makes the state int part of the packet, 5 bytes, while other receivers get the
        // header alone. The states 0 and 11 are to be dropped.
        r.local_flags(NPF_INGAME_JOIN);
        r.poke("netgame state 0", r.at(), 4, 0, DROPS);
        r.poke("netgame state 11", r.at(), 4, 11, DROPS);
        r.i32(3).expect(5);
    }
    // Every player joining in progress is sent the state, also an observer
    // who was a player and is reached by the jump of everybody.
    Row(rows, "JUMP_INTO_GAME to an observer who was a player, joining in progress", 0x0A, TO_CLIENT)
        .local_flags(NPF_INGAME_JOIN | NPF_OBSERVER | NPF_OBSERVER_PLAYER)
        .i32(3)
        .expect(5);
}

void mission_state_rows(std::vector<PacketRow> &rows)
{
    // Header, player and sub-code take 4 bytes, and the sub-code decides the size of the rest: 396
    // here, 36 for 3, 12 for 2 and 312 for 0. An unknown one brings nothing, so 4 bytes are
    // consumed.
    Row(rows, "PLAYER_STATS all-time", 0x23, TO_SERVER).u16(101).u8(1).raw(396).expect(400);
    Row(rows, "PLAYER_STATS dogfight kills", 0x23, TO_CLIENT).u16(101).u8(3).raw(36).expect(40);
    Row(rows, "PLAYER_STATS mission kills", 0x23, TO_CLIENT).u16(101).u8(2).raw(12).expect(16);
    Row(rows, "PLAYER_STATS mission", 0x23, TO_CLIENT).u16(101).u8(0).raw(312).expect(316);
    Row(rows, "PLAYER_STATS unknown sub-code", 0x23, TO_CLIENT).u16(101).u8(7).expect(4);
    Row(rows, "END_GAME", 0xC8, TO_CLIENT).expect(1);
    Row(rows, "FORCE_END_MISSION", 0xCD, TO_CLIENT).expect(1);
    Row(rows, "STATS_DECISION", 0x12, TO_SERVER).u8(1).expect(2);
    {
        Row r(rows, "DEBRIEF_STAGE", 0xEA, TO_CLIENT);
        const int count = r.at();
        r.i32(3).i32(0).i32(4);
        const int stage = r.at();
        r.i32(2);
        r.poke("21 stages", count, 4, 21, DROPS);
        // Changes the last of the three stages, so the two good ones before it have already been
        // read when the packet is dropped.
        r.poke("stage 20", stage, 4, 20, DROPS);
        r.poke("stage -1", stage, 4, -1, DROPS);
        r.expect(1 + 4 + 12);
    }
    // Read as one team's list this would be a count of 2 with two stages and end after 1 + 4 + 8 =
    // 13 bytes. With two teams in the mission the last int belongs to the packet as well, which
    // gives 17.
    Row(rows, "DEBRIEF_STAGE of two teams", 0xEA, TO_CLIENT).teams(2).i32(2).i32(1).i32(0).i32(0).expect(17);
    {
        Row r(rows, "MISSION_LOG_ENTRY", 0xE7, TO_CLIENT);
        const int type = r.at();
        r.u8(3).i32(0).u16(4).i32(0x30000);
        const int name = r.at();
        r.str("A ship name longer than its field").str("");
        r.poke("type 0", type, 1, 0, DROPS);
        r.poke("type 21", type, 1, 21, DROPS);
        string_pokes(r, name);
        r.expect(1 + 1 + 4 + 2 + 4 + 37 + 4);
    }
    {
        Row r(rows, "MISSION_GOAL_STATUS", 0x18, TO_CLIENT);
        r.poke("goal 30", r.at(), 4, 30, DROPS);
        r.poke("goal -1", r.at(), 4, -1, DROPS);
        r.i32(3).i32(1).i32(-1).expect(13);
    }
    {
        Row r(rows, "MISSION_EVENT_STATUS", 0x2D, TO_CLIENT);
        r.poke("event 150", r.at(), 2, 150, DROPS);
        r.u16(4).i32(0x2).i32(-1).i32(1).i32(0).expect(19);
    }
    {
        Row r(rows, "MISSION_MESSAGE", 0xC4, TO_CLIENT);
        // An index past the table does not make the packet unreadable, so it is kept and the
        // handler still has to consume all 27 bytes.
        r.poke("message index past the table", r.at(), 4, 1 << 20, KEPT);
        r.i32(12);
        string_pokes(r, r.at());
        r.str("Command").u8(1).u8(0).u8(2).i32(-1).i32(0).expect(1 + 4 + 11 + 3 + 8);
    }
    Row(rows, "LAUNCH_COUNTDOWN", 0xE9, TO_CLIENT).u8(5).expect(2);
    Row(rows, "LAUNCH_COUNTDOWN request", 0xE9, TO_SERVER).u8(255).expect(2);
    Row(rows, "SHIELD_HIT", 0x0F, TO_CLIENT).u16(0x1001).u8(7).expect(4);
    {
        Row r(rows, "WEAPON_LINK_SYNC primary", 0x14, TO_CLIENT);
        r.u16(0x1001).u8(1);
        // The byte before the bank tells primary (1) from secondary (0) and with it the limit: 3
        // is too high here, while the secondary row holds 3 as a good bank and drops 4.
        r.poke("primary bank 3", r.at(), 1, 3, DROPS);
        r.u8(2).u8(1).expect(6);
    }
    {
        Row r(rows, "WEAPON_LINK_SYNC secondary", 0x14, TO_CLIENT);
        r.u16(0x1001).u8(0);
        r.poke("secondary bank 4", r.at(), 1, 4, DROPS);
        r.u8(3).u8(0).expect(6);
    }
}

void campaign_team_rows(std::vector<PacketRow> &rows)
{
    {
        Row r(rows, "CAMPAIGN_UPDATE pool", 0xA7, TO_CLIENT);
        r.u8(0);
        r.poke("is-campaign 2", r.at(), 1, 2, DROPS);
        r.u8(1);
        r.poke("131 ship classes", r.at(), 1, 131, DROPS);
        r.u8(2);
        r.poke("ship class 130", r.at(), 1, 130, DROPS);
        // 129 and, further on, 199 are the highest classes accepted; the pokes go one higher, to
        // 130 and 200. For the counts the limits lie at 130 and 200, so 131 and 201 are dropped.
        r.u8(0).u8(129);
        const int weapons = r.at();
        r.u8(3).u8(0).u8(1).u8(199);
        r.poke("201 weapon classes", weapons, 1, 201, DROPS);
        r.poke("weapon class 200", weapons + 3, 1, 200, DROPS);
        r.expect(1 + 1 + 1 + 1 + 2 + 1 + 3);
    }
    Row(rows, "CAMPAIGN_UPDATE pool of no campaign", 0xA7, TO_CLIENT).u8(0).u8(0).expect(3);
    Row(rows, "CAMPAIGN_UPDATE done", 0xA7, TO_CLIENT).u8(1).expect(2);
    {
        // Goal and event states can be spread over packets. After the file name come the totals of
        // goals and events, and then for each kind the first index, the number sent here and that
        // many bytes. A number above the total is dropped, as with 3 goal states of 2.
        Row r(rows, "CAMPAIGN_UPDATE mission results", 0xA7, TO_CLIENT);
        r.u8(2);
        r.poke("mission 100", r.at(), 1, 100, DROPS);
        r.u8(0);
        r.poke("next mission 100", r.at(), 1, 100, DROPS);
        r.u8(1);
        string_pokes(r, r.at());
        r.str("m.cv2").u8(2).u8(1).u8(0);
        r.poke("3 goal states of 2", r.at(), 1, 3, DROPS);
        r.u8(2).raw(2, 1).u8(0);
        r.poke("2 event states of 1", r.at(), 1, 2, DROPS);
        r.u8(1).raw(1, 3).expect(1 + 1 + 2 + 9 + 2 + 2 + 2 + 2 + 1);
    }
    {
        Row r(rows, "CAMPAIGN_UPDATE mission results continued", 0xA7, TO_CLIENT);
        // Takes up after both goals: first goal 2 with 0 states is an empty range at the end and
        // is good. The events go from 1 with 2 states, 1 + 2 = 3 of 3, while the poked first event
        // 2 would reach 4. The 0xFF for the next mission is accepted too.
        r.u8(2).u8(0).u8(0xFF).str("m.cv2").u8(2).u8(3).u8(2).u8(0);
        r.poke("first event 2 of 3 with 2 more", r.at(), 1, 2, DROPS);
        r.u8(1).u8(2).raw(2, 2).expect(1 + 1 + 2 + 9 + 2 + 2 + 2 + 2);
    }
    {
        Row r(rows, "CAMPAIGN_UPDATE mission list", 0xA7, TO_CLIENT);
        r.u8(3);
        r.poke("101 missions", r.at(), 4, 101, DROPS);
        r.poke("-1 missions", r.at(), 4, -1, DROPS);
        r.i32(2).u8(0);
        r.poke("3 names of 2", r.at(), 1, 3, DROPS);
        r.u8(2).str("a.cv2").str("b.cv2").expect(1 + 1 + 4 + 2 + 18);
    }
    {
        Row r(rows, "CAMPAIGN_UPDATE mission list continued", 0xA7, TO_CLIENT);
        r.u8(3).i32(3);
        // The good row starts at name 2 with one name and ends at 3 of 3; a start of 3 would put
        // that name past the list.
        r.poke("first name 3 of 3", r.at(), 1, 3, DROPS);
        r.u8(2).u8(1).str("c.cv2").expect(1 + 1 + 4 + 2 + 9);
    }
    {
        Row r(rows, "CAMPAIGN_UPDATE_MISSION list", 0xA8, TO_CLIENT);
        r.u8(1);
        r.poke("101 missions", r.at(), 4, 101, DROPS);
        r.i32(2).str("a.cv2").str("b.cv2").expect(1 + 1 + 4 + 18);
    }
    {
        Row r(rows, "CAMPAIGN_UPDATE_MISSION states", 0xA8, TO_CLIENT);
        r.u8(2);
        r.poke("mission 100", r.at(), 4, 100, DROPS);
        r.i32(4).u8(2).raw(2, 1).u8(1).raw(1, 0).expect(1 + 1 + 4 + 3 + 2);
    }
    {
        Row r(rows, "CAMPAIGN_UPDATE_MISSION goal names", 0xA8, TO_CLIENT);
        r.u8(3);
        r.poke("mission -1", r.at(), 4, -1, DROPS);
        // Names go in parts like the states: the first index and the number of names stand the
        // other way round from CAMPAIGN_UPDATE, the number 2 before the first index 0.
        r.i32(4).u8(2).u8(0).str("Goal one").str("Goal two").expect(1 + 1 + 4 + 2 + 24);
    }
    Row(rows, "CAMPAIGN_UPDATE_MISSION event names", 0xA8, TO_CLIENT)
        .u8(4)
        .i32(0)
        .u8(1)
        .u8(3)
        .str("An event name longer than its field")
        .expect(1 + 1 + 4 + 2 + 4 + 35);
    Row(rows, "CAMPAIGN_UPDATE_MISSION acknowledge", 0xA8, TO_CLIENT).u8(5).expect(2);
    {
        Row r(rows, "TEAM_UPDATE team list", 0x25, TO_CLIENT);
        r.u8(0);
        for (int e = 0; e < 2; e++) {
            r.u8(0).u16(101 + e).u8(e ? 0x3 : 0);
        }
        r.poke("unknown end marker", r.at(), 1, 5, DROPS);
        r.u8(0xFF).expect(1 + 1 + 8 + 1);
    }
    {
        Row r(rows, "TEAM_UPDATE request", 0x25, TO_SERVER);
        r.u8(1).u16(101);
        // A player's wish may name any team here and the packet is still kept, unlike the team
        // bytes of other packets, where 2 already drops it. The request also writes its team as an
        // int and not as a byte.
        r.poke("team 7", r.at(), 4, 7, KEPT);
        r.i32(1).expect(8);
    }
    Row(rows, "TEAM_UPDATE empty team list", 0x25, TO_CLIENT).u8(0).u8(0xFF).expect(3);
    {
        Row r(rows, "TEAM_UPDATE request at a client", 0x25, TO_CLIENT);
        r.u8(1);
        r.poke("unknown player", r.at(), 2, 555, KEPT);
        r.u16(100).i32(0).expect(8);
    }
    Row(rows, "TEAM_UPDATE unknown sub-code", 0x25, TO_SERVER).u8(2).expect(2);
    {
        Row r(rows, "TEAM_SELECT_UPDATE slots", 0x24, TO_CLIENT);
        r.u8(1);
        r.poke("team 2", r.at(), 1, 2, DROPS);
        r.u8(0).u16(2);
        // Offsets within the first record, which begins with its marker: the slot is 1 byte on,
        // the ship class 2 and the object number 3.
        const int slot = r.at() + 1;
        const int object = r.at() + 3;
        // The byte after the object number tells whether a player's short follows. This record has
        // 1 there and takes 11 bytes; the next has 0 and takes 9, which is what the offset of the
        // end marker counts on.
        r.u8(0).u8(0).u8(0).i32(17).u8(1).u16(101).u8(1);
        const int end = r.at() + 9;
        r.u8(0).u8(1).u8(0xFF).i32(18).u8(0).u8(2);
        r.u8(0xFF);
        r.poke("slot 12", slot, 1, 12, DROPS);
        r.poke("object 1000", object, 4, 1000, DROPS);
        r.poke("object -1", object, 4, -1, DROPS);
        r.poke("ship class 130", slot + 1, 1, 130, DROPS);
        // A 0 is the marker of another record, and here the packet ends right behind it, so the
        // handler must notice that the bytes run out.
        r.poke("no end marker", end, 1, 0, DROPS);
        r.expect(1 + 4 + 11 + 9 + 1);
    }
    Row(rows, "TEAM_SELECT_UPDATE lock", 0x24, TO_SERVER).u8(0).u8(1).u16(0xFFFF).expect(5);
}

void weapon_rows(std::vector<PacketRow> &rows)
{
    Row(rows, "PRIMARY_FIRED", 0x2B, TO_SERVER).u16(0x1001).expect(3);
    Row(rows, "COUNTERMEASURE_FIRED", 0x2C, TO_SERVER).u16(0x1001).i32(77).expect(7);
    Row(rows, "COUNTERMEASURE_LAUNCH", 0xA2, TO_CLIENT).u16(0x1001).i32(77).expect(7);
    {
        Row r(rows, "SECONDARY_FIRED", 0xA0, TO_CLIENT);
        r.u16(0x1001).u16(0x3001);
        // Changes 0x21 to 0x23: the bank is in the low bits and the bit of 0x20 stays set. Whether
        // the ship has such a bank is not a matter of reading the packet, so it is kept.
        r.poke("bank 3 of a ship without it", r.at(), 1, 0x23, KEPT);
        r.u8(0x21).u16(0x1002);
        r.poke("subsystem 127", r.at(), 1, 127, KEPT);
        r.u8(0xFF).expect(9);
    }
    Row(rows, "SECONDARY_FIRED_OWN", 0xA1, TO_CLIENT).u16(0x3001).u8(0x21).u16(0x1002).u8(2).expect(7);
    Row(rows, "TURRET_FIRED with a signature", 0xA3, TO_CLIENT)
        .raw(9)
        .u8(1)
        .u16(0x1001)
        .u16(0x3002)
        .u8(4)
        .u16(2)
        .u16(0)
        .expect(20);
    {
        Row r(rows, "TURRET_FIRED without a signature", 0xA3, TO_CLIENT);
        r.raw(9);
        r.poke("has-signature 1", r.at(), 1, 1, DROPS);  // two bytes then missing
        // 18 bytes, 2 fewer than the form with a signature. Turning the has-signature byte to 1
        // makes the handler want 20, and it must drop the packet and not read past the end.
        r.u8(0).u16(0x1001).u8(4).u16(2).u16(0).expect(18);
    }
    {
        Row r(rows, "TURRET_FLAK_FIRED", 0xAA, TO_CLIENT);
        r.raw(9).u16(0x1001);
        r.poke("turret 255", r.at(), 1, 255, KEPT);
        r.u8(4).u16(1).u16(0);
        // 0x7FC00000 is the bit pattern of a float that is not a number. The poke writes it as an
        // int over the float's four bytes; the reading keeps it, so the code that uses the range
        // has to cope with it.
        r.poke("range not a number", r.at(), 4, 0x7FC00000, KEPT);
        r.f32(300).expect(21);
    }
    Row(rows, "HOMING_TARGET", 0xA9, TO_CLIENT).u16(0x3001).u16(0x1002).u8(0xFF).expect(6);
    {
        Row r(rows, "BEAM_FIRED", 0xBC, TO_CLIENT);
        r.u16(0x1001).u8(3).u16(0x1002);
        r.poke("beam class 200, which the family drops", r.at(), 1, 200, KEPT);
        r.u8(12).vec(0, 0, 1).vec(0, 1, 0).f32(0.5f);
        // The packet has the same 59 bytes whatever the number of shots is, so 6 can be read
        // without trouble and is refused only when the plan is used.
        r.poke("6 shots, a plan the family refuses", r.at(), 1, 6, KEPT);
        r.u8(2).raw(3, 0).f32(0.1f).f32(0.2f).raw(12, 0).expect(59);
    }
    Row(rows, "WEAPON_DETONATE", 0xD1, TO_CLIENT).u16(0x3001).expect(3);
    Row(rows, "COUNTERMEASURE_RESULT", 0xDA, TO_CLIENT).expect(1);
    {
        Row r(rows, "EMP_EFFECT", 0xEB, TO_CLIENT);
        r.u16(0x1001);
        r.poke("intensity not a number", r.at(), 4, 0x7FC00000, KEPT);
        r.f32(0.5f).f32(4).expect(11);
    }
}

void ship_rows(std::vector<PacketRow> &rows)
{
    Row(rows, "SHIP_CREATE", 0xD4, TO_CLIENT).u16(0x1007).i32(0).expect(7);
    // An int of 1 marks the support ship and adds its position, so the packet grows from 7 bytes
    // to 7 + 12 = 19.
    Row(rows, "SHIP_CREATE of the support ship", 0xD4, TO_CLIENT).u16(0x1008).i32(1).vec(1, 2, 3).expect(19);
    {
        Row r(rows, "WING_WAVE_CREATE", 0xD3, TO_CLIENT);
        r.poke("wing 99, which the family drops", r.at(), 4, 99, KEPT);
        r.poke("wing -1", r.at(), 4, -1, KEPT);
        r.i32(2);
        r.poke("a wave of 0 ships", r.at(), 4, 0, KEPT);
        r.poke("a wave of 7 ships", r.at(), 4, 7, KEPT);
        r.i32(4).u16(0x1010).i32(4).i32(1).expect(19);
    }
    {
        Row r(rows, "REINFORCEMENT_READY", 0xDB, TO_CLIENT);
        r.poke("index 99, which the family drops", r.at(), 4, 99, KEPT);
        r.poke("index -5", r.at(), 4, -5, KEPT);
        r.i32(1).expect(5);
    }
    Row(rows, "SHIP_DEPARTED", 0xC5, TO_CLIENT).u16(0x1001).expect(3);
    Row(rows, "SHIP_KILL", 0xD2, TO_CLIENT).u16(0x1001).u16(0).u16(0x4001).f32(1).u8(0).u8(0).u8(0).expect(14);
    {
        Row r(rows, "SHIP_KILL of a player", 0xD2, TO_CLIENT);
        // For a player the common 13 bytes are followed by 3 more and the killer's name, so the
        // row has 1 + 13 + 3 + 39 = 56 bytes against 14 above.
        r.u16(0x1001).u16(0x1002).u16(0).f32(1).u8(0).u8(1).u8(1).u8(1).u8(0).u8(5);
        string_pokes(r, r.at());
        r.str("A killer name longer than its field").expect(1 + 13 + 3 + 39);
    }
    Row(rows, "SELF_DESTRUCT", 0xAB, TO_SERVER).u16(0x1001).expect(3);
    {
        Row r(rows, "PRIMARY_HIT", 0x1A, TO_CLIENT);
        r.poke("weapon class 250, which the family drops", r.at(), 1, 250, KEPT);
        r.u8(3).u16(40).vec(1, 0, 0).vec(0, 0, 5).expect(28);
    }
    Row(rows, "DEBRIS_STATE move", 0x13, TO_CLIENT).u16(0x4001).u8(1).vec(1, 2, 3).raw(17).vec(0, 0, 1).vec(0, 0, 0).expect(57);
    Row(rows, "DEBRIS_STATE destroy", 0x13, TO_CLIENT).u16(0x4001).u8(3).expect(4);
    {
        Row r(rows, "ASTEROID_INFO fragment", 0x19, TO_CLIENT);
        // The sub-codes share the type but not the layout: a fragment takes 19 bytes, a move 28
        // and a hit 22. An unknown one is consumed as 2 bytes, the header and the code itself.
        r.u8(1).u16(0x2001).u16(0x2002);
        r.poke("asteroid type 200", r.at(), 1, 200, KEPT);
        r.u8(1).vec(1, 0, 0).expect(19);
    }
    Row(rows, "ASTEROID_INFO moved", 0x19, TO_CLIENT).u8(2).u16(0x2001).vec(1, 2, 3).vec(0, 0, 1).expect(28);
    Row(rows, "ASTEROID_INFO hit", 0x19, TO_CLIENT).u8(3).u16(0x2001).u16(0xFFFF).vec(0, 0, 0).f32(10).expect(22);
    Row(rows, "ASTEROID_INFO unknown sub-code", 0x19, TO_CLIENT).u8(9).expect(2);
}

void order_rows(std::vector<PacketRow> &rows)
{
    {
        Row r(rows, "SUBSYSTEM_DESTROYED", 0x10, TO_CLIENT);
        r.u16(0x1001);
        r.poke("subsystem 250", r.at(), 1, 250, KEPT);
        r.u8(2).vec(0, 1, 0).expect(16);
    }
    Row(rows, "CARGO_REVEALED", 0x0E, TO_SERVER).u16(0x1001).expect(3);
    Row(rows, "CARGO_HIDDEN", 0xED, TO_CLIENT).u16(0x1001).expect(3);
    Row(rows, "SUBSYS_CARGO_REVEALED", 0x1C, TO_SERVER).u16(0x1001).u8(1).expect(4);
    Row(rows, "SUBSYS_CARGO_HIDDEN", 0xEE, TO_CLIENT).u16(0x1001).u8(1).expect(4);
    {
        Row r(rows, "AI_CLASS_SET", 0xEF, TO_CLIENT);
        r.u16(0x1001);
        string_pokes(r, r.at());
        r.str("NO-SUBSYS");
        r.poke("AI class 999", r.at(), 4, 999, KEPT);
        r.poke("AI class -2", r.at(), 4, -2, KEPT);
        r.i32(2).expect(20);
    }
    {
        Row r(rows, "SUPPORT_SHIP_UPDATE", 0x0C, TO_CLIENT);
        r.poke("code 99", r.at(), 1, 99, KEPT);
        r.u8(7).u16(0x1001).u16(0).expect(6);
    }
    {
        Row r(rows, "AI_STATE_UPDATE docked", 0xA6, TO_CLIENT);
        r.u16(0x1001).u8(1).u16(0x1002);
        r.poke("dock point 200", r.at(), 1, 200, KEPT);
        r.u8(0).u8(1).expect(8);
    }
    Row(rows, "AI_STATE_UPDATE undocked", 0xA6, TO_CLIENT).u16(0x1001).u8(2).u16(0x1002).expect(6);
    Row(rows, "AI_STATE_UPDATE docking goal", 0xA6, TO_CLIENT)
        .u16(0x1001)
        .u8(3)
        .i32(0x80000)
        .i32(1)
        .u16(0x1002)
        .u8(0)
        .u8(2)
        .expect(16);
    // Compared with the docking goal above, the two bytes at the end are not there: 14 bytes and
    // not 16. The goal's own int decides which form it is, since the code before it is 3 in both.
    Row(rows, "AI_STATE_UPDATE goal", 0xA6, TO_CLIENT).u16(0x1001).u8(3).i32(0x40).i32(2).u16(0x1002).expect(14);
    Row(rows, "AI_STATE_UPDATE unknown code", 0xA6, TO_CLIENT).u16(0x1001).u8(9).expect(4);
    Row(rows, "CONTROL_ACTION", 0xA4, TO_SERVER).i32(5).i32(1 << 17).i32(0).i32(0).i32(0).expect(21);
    Row(rows, "CONTROL_ACTION echoed", 0xA4, TO_CLIENT).i32(5).i32(0).i32(0).i32(1 << 5).i32(0).expect(21);
    {
        Row r(rows, "SQUAD_ORDER to a ship", 0xA5, TO_SERVER);
        r.poke("addressee type 5, which the squad code drops", r.at(), 1, 5, KEPT);
        r.u8(1);
        r.poke("ship 400, which the squad code drops", r.at(), 4, 400, KEPT);
        r.i32(5).i32(0x1).u16(0x1002).u8(0xFF).expect(13);
    }
    {
        Row r(rows, "SQUAD_ORDER to a wing", 0xA5, TO_SERVER);
        r.u8(2);
        r.poke("wing 25, which the squad code drops", r.at(), 4, 25, KEPT);
        r.i32(1).i32(0x2).u16(0).u8(0xFF).expect(13);
    }
    // An order to all fighters has no addressee, so the int that carries a ship, wing or
    // reinforcement number is left out: 9 bytes against 13.
    Row(rows, "SQUAD_ORDER to all fighters", 0xA5, TO_SERVER).u8(3).i32(0x80).u16(0).u8(0xFF).expect(9);
    {
        Row r(rows, "SQUAD_ORDER to a reinforcement", 0xA5, TO_SERVER);
        r.u8(4);
        r.poke("reinforcement 10, which the squad code drops", r.at(), 4, 10, KEPT);
        r.i32(0).i32(0x1).u16(0).u8(0xFF).expect(13);
    }
}

void effect_rows(std::vector<PacketRow> &rows)
{
    Row(rows, "NEBULA_BOLT", 0xDC, TO_CLIENT).u8(1).vec(0, 0, 0).vec(0, 100, 0).expect(26);
    Row(rows, "NEBULA_BOLT of no type", 0xDC, TO_CLIENT).u8(0xFF).vec(0, 0, 0).vec(0, 100, 0).expect(26);
    {
        Row r(rows, "SHIP_IFF_CHANGE", 0xEC, TO_CLIENT);
        r.u16(0x1001);
        r.poke("team 10", r.at(), 4, 10, DROPS);
        r.poke("team -2", r.at(), 4, -2, DROPS);
        // -1 is accepted as an unknown team while -2 is dropped, so the handler cannot simply
        // refuse negative numbers.
        r.poke("unknown team -1", r.at(), 4, -1, KEPT);
        r.i32(2).expect(7);
    }
    {
        Row r(rows, "MISSION_VARIABLE_SET", 0xF0, TO_CLIENT);
        r.poke("variable 100, which the family drops", r.at(), 4, 100, KEPT);
        r.i32(5);
        string_pokes(r, r.at());
        r.str("A value longer than its thirty-one characters").expect(1 + 4 + 4 + 45);
    }
    {
        Row r(rows, "BANK_AMMO", 0xF1, TO_CLIENT);
        r.poke("ship 400, which the family drops", r.at(), 4, 400, KEPT);
        r.i32(3).i32(1).i32(0).i32(20).i32(-1).i32(-1).expect(25);
    }
    Row(rows, "OBSERVER_POSITION", 0xCA, TO_SERVER).raw(9).u8(0).raw(6).u16(0x1001).expect(19);
    // The byte after the first nine chooses the form of the orientation: with 0 it takes 6 bytes,
    // as in the row above, and with 255 it takes 18, so the packet has 31 bytes and not 19.
    Row(rows, "OBSERVER_POSITION near a half turn", 0xCA, TO_SERVER).raw(9).u8(255).raw(18).u16(0).expect(31);
    Row(rows, "LOSS_REPORT", 0xDD, TO_SERVER).i32(5000).expect(5);
    // For a type without a handler the expected length is a marker constant and not a count of the
    // bytes written.
    Row(rows, "RESERVED_BD", 0xBD, TO_CLIENT).u8(1).u8(2).expect(PACKET_NO_HANDLER_LENGTH);
    Row(rows, "RESERVED_C7", 0xC7, TO_CLIENT).u8(1).expect(PACKET_NO_HANDLER_LENGTH);
}

void object_update_rows(std::vector<PacketRow> &rows)
{
    for (ubyte type : {0xE6, 0x1B}) {
        Row r(rows, type == 0xE6 ? "OBJECT_UPDATE from the server" : "OBJECT_UPDATE_NEW from the server", type,
              TO_CLIENT);
        r.u8(0xFF).u16(0x1001).u8(0x3);
        const int length = r.at();
        // The length counts only the data after the byte that follows it: 5 here for raw(5), and 0
        // in the second record, which is complete with 6 bytes. 0xFF leads each record and 0 ends
        // the packet.
        r.u8(5).u8(9).raw(5);
        r.u8(0xFF).u16(0x1002).u8(0x1).u8(0).u8(10);
        r.u8(0);
        r.poke("record length 255", length, 1, 255, DROPS);
        r.poke("record length past the buffer", length, 1, 200, DROPS);
        r.expect(1 + 11 + 6 + 1);
    }
    {
        Row r(rows, "OBJECT_UPDATE from a client", 0xE6, TO_SERVER);
        // A client's record has no signature and no flags: the marker is followed at once by the
        // length. 1 + 1 + 1 + 1 + 7 + 1 gives the 12 bytes.
        r.u8(0xFF);
        r.poke("record length past the buffer", r.at(), 1, 100, DROPS);
        r.u8(7).u8(1).raw(7).u8(0).expect(12);
    }
    Row(rows, "OBJECT_UPDATE without records", 0xE6, TO_CLIENT).u8(0).expect(2);
    {
        // A full record: position, velocity, full orientation, rotation,
        // thrust, hull and shields, two subsystems with the AI, and the
        // support block.
        Row r(rows, "OBJECT_UPDATE with every field", 0xE6, TO_CLIENT);
        r.u8(0xFF).u16(0x1001).u8(0x1F);
        const int length = r.at();
        // The sum, 66, names the parts in the order in which the next two lines write them, so a
        // change to one of them must be made here, there and in expect(). With header, marker, 5
        // bytes of record head and end marker the packet has 74 bytes.
        r.u8(9 + 4 + 19 + 4 + 1 + 5 + 1 + 2 + 6 + 1 + 14).u8(3);
        r.raw(13).u8(255).raw(18).raw(4).u8(0).raw(5).u8(2).raw(2).u8(1).u16(2).u16(0).u8(200);
        r.u8(1).i32(0).i32(1).i32(2).u16(0);
        r.u8(0);
        r.poke("record length past the buffer", length, 1, 120, DROPS);
        r.expect(1 + 1 + 5 + 9 + 4 + 19 + 4 + 1 + 5 + 1 + 2 + 6 + 1 + 14 + 1);
    }
}

void talk_rows(std::vector<PacketRow> &rows)
{
    {
        Row r(rows, "CHAT_TEXT to all", 0xC3, TO_SERVER);
        r.u16(101).i32(0).u8(0);
        string_pokes(r, r.at());
        r.str("Hello").expect(17);
    }
    // The byte after the int is the mode, and it decides what stands before the text: nothing for
    // 0, a player's short for 3 and a callsign for 4. This makes 17, 19 and 24 bytes with the
    // texts used here.
    Row(rows, "CHAT_TEXT to the target", 0xC3, TO_SERVER).u16(101).i32(0).u8(3).u16(102).str("Hello").expect(19);
    {
        Row r(rows, "CHAT_TEXT to a callsign", 0xC3, TO_SERVER);
        r.u16(101).i32(1).u8(4);
        string_pokes(r, r.at());
        r.str("pil").str("Hello").expect(24);
    }
    Row(rows, "CHAT_TEXT longer than its field", 0xC3, TO_CLIENT).u16(100).i32(2).u8(0).str(std::string(300, 't')).expect(312);
    {
        Row r(rows, "CHAT_TEXT with a callsign longer than its field", 0xC3, TO_CLIENT);
        r.u16(100).i32(0).u8(4);
        string_pokes(r, r.at());
        r.str(std::string(280, 'n'));
        string_pokes(r, r.at());
        r.str("Hello").expect(1 + 7 + 284 + 9);
    }
    // Mode 9 is unknown, but the text after it is consumed as in a chat to all.
    Row(rows, "CHAT_TEXT in an unknown mode", 0xC3, TO_SERVER).u16(101).i32(0).u8(9).str("Hello").expect(17);
    Row(rows, "SQUAD_MESSAGE_TEXT", 0xCB, TO_CLIENT).i32(1).u16(101).u16(0x1002).u8(0).expect(10);
    Row(rows, "SQUAD_MESSAGE_TEXT for a subsystem", 0xCB, TO_CLIENT).i32(0x8000).u16(101).u16(0x1002).u8(1).expect(10);
    Row(rows, "VOICE token grant", 0xD8, TO_CLIENT).u8(0).u8(3).expect(3);
    Row(rows, "VOICE token deny", 0xD8, TO_CLIENT).u8(1).expect(2);
    Row(rows, "VOICE token revoke", 0xD8, TO_CLIENT).u8(2).expect(2);
    Row(rows, "VOICE token release", 0xD8, TO_SERVER).u8(3).expect(2);
    Row(rows, "VOICE token request", 0xD8, TO_SERVER).u8(4).expect(2);
    {
        Row r(rows, "VOICE mute list", 0xD8, TO_SERVER);
        // Each muted player is led by a 0 and 0xFF ends the list: 1 + 1 + 3 + 3 + 1 = 9.
        r.u8(5).u8(0).u16(101).u8(0).u16(102);
        r.poke("unknown end marker", r.at(), 1, 1, DROPS);
        r.u8(0xFF).expect(9);
    }
    {
        Row r(rows, "VOICE data to the target", 0xD8, TO_SERVER);
        r.poke("unknown sub-type", r.at(), 1, 8, DROPS);
        // The mode 3 after the sub-type brings the target's short, as it does for chat text; voice
        // to all has 0 there and no short. The chunk's size stands ahead of a float, and the chunk
        // comes last.
        r.u8(6).u8(3).u16(0x1002).u16(101).u8(1).u16(400).u8(0);
        r.poke("chunk past its buffer", r.at(), 2, 16385, DROPS);
        r.u16(10).f32(1).raw(10).expect(27);
    }
    Row(rows, "VOICE data to all", 0xD8, TO_CLIENT).u8(6).u8(0).u16(101).u8(1).u16(400).u8(32).u16(4).f32(1).raw(4).expect(19);
    Row(rows, "VOICE end", 0xD8, TO_SERVER).u8(7).u8(1).u8(1).expect(4);
    Row(rows, "VOICE end to the target", 0xD8, TO_CLIENT).u8(7).u8(3).u16(0x1002).u8(1).expect(6);
}

void transfer_rows(std::vector<PacketRow> &rows)
{
    {
        Row r(rows, "FILE_TRANSFER header", 0xD7, TO_SERVER);
        r.u8(2).u16(9);
        string_pokes(r, r.at());
        r.str("pilot.pcx").i32(2000).u16(0xABCD).expect(23);
    }
    {
        Row r(rows, "FILE_TRANSFER data", 0xD7, TO_CLIENT);
        r.u8(3).u16(9);
        r.poke("chunk past the buffer", r.at(), 2, 300, DROPS);
        r.u16(5).raw(5).expect(11);
    }
    {
        // Consumed whole and refused: the name does not fit a slot.
        Row r(rows, "FILE_TRANSFER header with a 40-character name", 0xD7, TO_CLIENT);
        r.u8(2).u16(10);
        string_pokes(r, r.at());
        // The refusal comes after the reading, so the file's size and checksum behind the name are
        // consumed as well: 54 bytes.
        r.str("a-name-of-forty-characters-for-no-slot.x").i32(10).u16(0x1234).expect(1 + 13 + 40);
    }
    Row(rows, "FILE_TRANSFER header with a folder in its name", 0xD7, TO_CLIENT)
        .u8(2).u16(11).str("../up.cv2").i32(10).u16(0x1234).expect(1 + 13 + 9);
    // An acknowledgement, a refusal and an end of file are just the sub-type and the short: 1 + 1
    // + 2 = 4 bytes. An unknown sub-type is consumed the same way.
    Row(rows, "FILE_TRANSFER acknowledgement", 0xD7, TO_SERVER).u8(0).u16(9).expect(4);
    Row(rows, "FILE_TRANSFER refusal", 0xD7, TO_CLIENT).u8(1).u16(9).expect(4);
    Row(rows, "FILE_TRANSFER end of file", 0xD7, TO_SERVER).u8(4).u16(9).expect(4);
    Row(rows, "FILE_TRANSFER unknown sub-type", 0xD7, TO_SERVER).u8(9).u16(9).expect(4);
}

std::vector<PacketRow> build_rows()
{
    // Each group appends to the same vector, so the order of these calls is the order in which the
    // table is walked. A new group has to be called here for its rows to appear.
    std::vector<PacketRow> rows;
    joining_rows(rows);
    finding_rows(rows);
    state_rows(rows);
    leaving_rows(rows);
    ingame_rows(rows);
    mission_start_rows(rows);
    mission_state_rows(rows);
    campaign_team_rows(rows);
    weapon_rows(rows);
    ship_rows(rows);
    order_rows(rows);
    effect_rows(rows);
    object_update_rows(rows);
    talk_rows(rows);
    transfer_rows(rows);
    return rows;
}

}  // namespace

const std::vector<PacketRow> &packet_rows()
{
    // Built on the first call and kept until the program ends, so references to rows stay valid
    // between tests. The table is const; a changed packet comes from packet_poked() as a copy.
    static const std::vector<PacketRow> rows = build_rows();
    return rows;
}

std::vector<ubyte> packet_poked(const PacketRow &row, const PacketPoke &poke)
{
    // Works on a copy, so that a poke leaves no trace for the next one and each test sees a single
    // wrong field.
    std::vector<ubyte> bytes = row.bytes;
    for (int i = 0; i < poke.width; i++) {
        const size_t at = (size_t)(poke.offset + i);
        // Bytes outside the packet are skipped: the result never grows, and a row whose bytes are
        // empty stays empty.
        if (at < bytes.size()) {
            // Writes the lowest byte first: 600, or 0x258, at width 4 becomes 58 02 00 00. The
            // cast to unsigned gives negative values their usual bit pattern, so -1 becomes FF in
            // each byte and -2 at width 2 becomes FE FF.
            bytes[at] = (ubyte)((uint)poke.value >> (8 * i));
        }
    }
    return bytes;
}

}  // namespace testutil
