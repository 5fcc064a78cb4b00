// packet_seeds: writes the seeds of the packet fuzz harness from the
// round-trip table (support/packet_rows.h), framed as fuzz/packet_fuzz.cpp
// reads them: role, sender and form bytes, then the buffer.
//
//   packet_seeds OUT_FOLDER   (the committed ones: fuzz/corpus/packet_fuzz)
//
// Per row, seed-row-<type>-<name>: the packet, the next row of the same
// receiver (so the walk goes on past it) and the packet again cut in half;
// and, when a field of the row can be pushed past its bound,
// seed-row-<type>-<name>-bad with the first such field pushed; and for each
// value the family's handler refuses while consuming the packet exactly,
// seed-row-<type>-<name>-refused-<n>.
#include "support/packet_rows.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testutil::PacketRow;

std::string slug(const PacketRow &row)
{
    char head[16];
    std::snprintf(head, sizeof(head), "seed-row-%02x-", row.type);
    std::string out = head;
    for (char c : row.name) {
        if (std::isalnum((unsigned char)c)) {
            out += (char)std::tolower((unsigned char)c);
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') {
        out.pop_back();
    }
    return out;
}

bool write_seed(const std::string &path, const PacketRow &row, const std::vector<ubyte> &buffer)
{
    // Server rows come from connected player 2 as a reliable message; client
    // rows from the server's address.
    const ubyte frame[3] = {(ubyte)(row.to_server ? 0 : 1), (ubyte)(row.to_server ? 0 : 1), 1};
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) {
        return false;
    }
    bool ok = std::fwrite(frame, 1, 3, fp) == 3;
    ok = ok && std::fwrite(buffer.data(), 1, buffer.size(), fp) == buffer.size();
    return std::fclose(fp) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: packet_seeds OUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<PacketRow> &rows = testutil::packet_rows();
    int written = 0;
    for (size_t i = 0; i < rows.size(); i++) {
        const PacketRow &row = rows[i];
        std::vector<ubyte> buffer = row.bytes;
        for (size_t j = 1; j < rows.size(); j++) {
            const PacketRow &next = rows[(i + j) % rows.size()];
            if (next.to_server == row.to_server) {
                buffer.insert(buffer.end(), next.bytes.begin(), next.bytes.end());
                break;
            }
        }
        buffer.insert(buffer.end(), row.bytes.begin(), row.bytes.begin() + (row.bytes.size() + 1) / 2);
        const std::string name = folder + "/" + slug(row);
        if (!write_seed(name, row, buffer)) {
            std::fprintf(stderr, "packet_seeds: cannot write %s\n", name.c_str());
            return 1;
        }
        written++;
        for (const testutil::PacketPoke &poke : row.pokes) {
            if (poke.drops) {
                if (!write_seed(name + "-bad", row, testutil::packet_poked(row, poke))) {
                    std::fprintf(stderr, "packet_seeds: cannot write %s-bad\n", name.c_str());
                    return 1;
                }
                written++;
                break;
            }
        }
        // Each value the family's handler refuses while consuming the packet.
        int kept = 0;
        for (const testutil::PacketPoke &poke : row.pokes) {
            if (!poke.drops) {
                const std::string kept_name = name + "-refused-" + std::to_string(++kept);
                if (!write_seed(kept_name, row, testutil::packet_poked(row, poke))) {
                    std::fprintf(stderr, "packet_seeds: cannot write %s\n", kept_name.c_str());
                    return 1;
                }
                written++;
            }
        }
    }
    std::printf("packet_seeds: %d seeds in %s\n", written, folder.c_str());
    return 0;
}
