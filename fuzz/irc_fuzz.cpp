// The lobby's chat client on outside input: one part of the input is the
// chat server's byte stream, written into a socket pair in pieces where the
// input says and read back a frame at a time through the client's own
// reader and server-line parser; the other part is lines the user typed,
// through the command parser, with what the client sends taken from the
// pair instead of a server.
//
// Input:
//   byte 0  % 16: the number of cuts, then one byte per cut (piece size:
//           the byte times 64, plus 1)
//   bytes   two bytes: the stream's length (little-endian, at most 65535)
//   the stream, then the typed lines (cut at "\n")
//
// What must hold: nothing crashes or reads past a line or buffer, no text
// is used as a format, the scroll-back stays within 511 lines.
#include "fuzz_util.h"

#include "irc/irc.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

void drain(int fd)
{
    char sink[4096];
    while (recv(fd, sink, sizeof(sink), MSG_DONTWAIT) > 0) {
    }
}

void check(IRC_Client *client)
{
    for (irc_channel_node *node = client->channels; node; node = node->next) {
        if (node->channel->line_count < 0 || node->channel->line_count > IRC_CHANNEL_MAX_LINES) {
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_init();
    if (size < 3) {
        return 0;
    }
    size_t at = 0;
    const int cuts = data[at++] % 16;
    std::vector<size_t> pieces;
    for (int i = 0; i < cuts && at < size; i++) {
        pieces.push_back((size_t)data[at++] * 64 + 1);
    }
    if (at + 2 > size) {
        return 0;
    }
    size_t stream_len = (size_t)data[at] | ((size_t)data[at + 1] << 8);
    at += 2;
    if (stream_len > size - at) {
        stream_len = size - at;
    }
    const std::string stream((const char *)data + at, stream_len);
    const std::string typed((const char *)data + at + stream_len, size - at - stream_len);

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        return 0;
    }
    IRC_Client client;
    client.socket.Adopt(pair[0]);

    size_t sent = 0;
    size_t piece = 0;
    while (sent < stream.size()) {
        size_t len = piece < pieces.size() ? pieces[piece++] : stream.size() - sent;
        if (len > stream.size() - sent) {
            len = stream.size() - sent;
        }
        // A piece the pair cannot hold at once waits for the client's reads.
        size_t done = 0;
        while (done < len) {
            const ssize_t n = send(pair[1], stream.data() + sent + done, len - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n <= 0) {
                irc_frame(&client);
                drain(pair[1]);
                continue;
            }
            done += (size_t)n;
        }
        sent += len;
        irc_frame(&client);
        drain(pair[1]);
        check(&client);
    }
    for (int i = 0; i < 4; i++) {
        irc_frame(&client);
    }
    size_t start = 0;
    while (start <= typed.size()) {
        size_t end = typed.find('\n', start);
        if (end == std::string::npos) {
            end = typed.size();
        }
        irc_parse_user_command(&client, typed.substr(start, end - start));
        drain(pair[1]);
        if (!client.socket.connected) {
            break;
        }
        start = end + 1;
    }
    check(&client);
    close(pair[1]);
    return 0;
}
