// A seeded lossy link: decides, datagram by datagram, whether it is lost,
// duplicated, held back past later ones (reordered) or delayed, and hands
// out what is due. The same seed and the same traffic give the same
// decisions, so a failing run replays exactly. Used by the network test kit
// and by tools/udp_relay.
#ifndef TOOLS_COMMON_LOSSY_LINK_H
#define TOOLS_COMMON_LOSSY_LINK_H

#include <netinet/in.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

struct lossy_link_config {
    uint32_t seed = 1;
    double loss = 0.0;       // chance a datagram is lost
    double duplicate = 0.0;  // chance a datagram goes twice
    double reorder = 0.0;    // chance a datagram is held back by reorder_ms
    int delay_ms = 0;        // every datagram
    int reorder_ms = 30;
};

class lossy_link {
public:
    struct datagram {
        std::vector<unsigned char> bytes;
        sockaddr_in to;
    };

    explicit lossy_link(const lossy_link_config &config) : config_(config), state_(config.seed ? config.seed : 1) {}

    const lossy_link_config &config() const { return config_; }

    // Takes a datagram sent at now_ms.
    void submit(const unsigned char *data, int len, const sockaddr_in &to, int64_t now_ms)
    {
        if (chance(config_.loss)) {
            lost_++;
            return;
        }
        const int copies = chance(config_.duplicate) ? 2 : 1;
        for (int i = 0; i < copies; i++) {
            int64_t due = now_ms + config_.delay_ms;
            if (chance(config_.reorder)) {
                due += config_.reorder_ms;
            }
            datagram d;
            d.bytes.assign(data, data + len);
            d.to = to;
            pending_.emplace(std::make_pair(due, order_++), std::move(d));
        }
    }

    // Hands every datagram due at now_ms to send(datagram), earliest first.
    template <typename Send>
    void release(int64_t now_ms, Send send)
    {
        while (!pending_.empty() && pending_.begin()->first.first <= now_ms) {
            datagram d = std::move(pending_.begin()->second);
            pending_.erase(pending_.begin());
            send(d);
        }
    }

    size_t pending() const { return pending_.size(); }
    int lost() const { return lost_; }

private:
    // xorshift32: the same numbers on every platform and library.
    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    bool chance(double p)
    {
        if (p <= 0.0) {
            return false;
        }
        return (double)next() / 4294967296.0 < p;
    }

    lossy_link_config config_;
    uint32_t state_;
    uint64_t order_ = 0;
    int lost_ = 0;
    std::map<std::pair<int64_t, uint64_t>, datagram> pending_;
};

#endif
