// A game packet built field by field as its sender writes it, through the
// game's own bounded writer: tests feed handlers packets of their choosing.
#ifndef TEST_SUPPORT_PACKET_BUILDER_H
#define TEST_SUPPORT_PACKET_BUILDER_H

#include "network/multi_packet.h"
#include "network/tsnet.h"

#include <string>
#include <vector>

namespace testutil {

class PacketBuilder {
public:
    explicit PacketBuilder(ubyte type) : w_(buffer_, MAX_PACKET_SIZE) { w_.put_header(type); }
    PacketBuilder &u8(int v)
    {
        w_.put_ubyte((ubyte)v);
        return *this;
    }
    PacketBuilder &u16(int v)
    {
        w_.put_ushort((ushort)v);
        return *this;
    }
    PacketBuilder &i32(int v)
    {
        w_.put_int(v);
        return *this;
    }
    PacketBuilder &f32(float v)
    {
        w_.put_float(v);
        return *this;
    }
    PacketBuilder &str(const std::string &s)
    {
        w_.put_string(s.c_str());
        return *this;
    }
    // The 16 bytes of an address: protocol, network word, address, port.
    PacketBuilder &addr(const net_addr &a)
    {
        w_.put_uint(a.type);
        w_.put_bytes(a.net_id, 4);
        w_.put_bytes(a.addr, 6);
        w_.put_ushort(a.port);
        return *this;
    }
    PacketBuilder &raw(const std::vector<ubyte> &b)
    {
        w_.put_bytes(b.data(), (int)b.size());
        return *this;
    }
    std::vector<ubyte> bytes() const { return std::vector<ubyte>(buffer_, buffer_ + w_.length()); }

private:
    ubyte buffer_[MAX_PACKET_SIZE];
    packet_writer w_;
};

}  // namespace testutil

#endif
