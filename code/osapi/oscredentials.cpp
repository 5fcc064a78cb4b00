// The credential store: one line per secret, "<name> <hex of the secret>\n".
// Hex keeps any byte of a secret on one line; the file's mode 0600 is what
// keeps it private.

#include "osapi/oscredentials.h"

#include "cfile/cfile.h"
#include "osapi/osapi.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A store larger than this is not ours: refuse it rather than read it.
const size_t CREDENTIALS_MAX_FILE_SIZE = 1 << 20;

struct credential_entry {
    std::string name;
    std::string secret;
};

void credential_wipe(std::string &s)
{
    if (!s.empty()) {
        explicit_bzero(&s[0], s.size());
    }
    s.clear();
}

void credential_wipe_all(std::vector<credential_entry> &entries)
{
    for (credential_entry &e : entries) {
        credential_wipe(e.secret);
    }
    entries.clear();
}

bool credential_name_valid(const char *name)
{
    if (!name || !*name || strlen(name) > OS_CREDENTIAL_NAME_MAX) {
        return false;
    }
    for (const char *p = name; *p; p++) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool hex_decode(const char *hex, size_t len, std::string &out)
{
    if (len % 2 != 0) {
        return false;
    }
    out.clear();
    out.reserve(len / 2);
    for (size_t i = 0; i < len; i += 2) {
        const int hi = hex_digit_value(hex[i]);
        const int lo = hex_digit_value(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            credential_wipe(out);
            return false;
        }
        out.push_back((char)(hi * 16 + lo));
    }
    return true;
}

void hex_encode(const std::string &in, std::string &out)
{
    static const char DIGITS[] = "0123456789abcdef";
    for (const char ch : in) {
        const unsigned char c = (unsigned char)ch;
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 15]);
    }
}

// The user folder with a trailing "/", or an empty text without a usable HOME.
std::string credentials_folder()
{
    const char *home = os_home_dir();
    if (!home || !*home) {
        return std::string();
    }
    return std::string(home) + "/Library/MRV Zorevoze/";
}

// Reads every entry. Returns false when the store exists but cannot be read
// or is malformed beyond its limits; a missing store is an empty one.
bool credentials_read(const std::string &path, std::vector<credential_entry> &entries)
{
    entries.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ENOENT;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size > CREDENTIALS_MAX_FILE_SIZE) {
        close(fd);
        return false;
    }

    std::string text;
    text.resize((size_t)st.st_size);
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(fd, &text[got], text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += (size_t)n;
    }
    close(fd);
    text.resize(got);

    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const size_t blank = text.find(' ', pos);
        if (blank != std::string::npos && blank < end) {
            credential_entry e;
            e.name = text.substr(pos, blank - pos);
            // Lines that do not parse are skipped, never half used.
            if (credential_name_valid(e.name.c_str()) &&
                hex_decode(text.data() + blank + 1, end - blank - 1, e.secret)) {
                entries.push_back(e);
            }
            credential_wipe(e.secret);
        }
        pos = end + 1;
    }
    credential_wipe(text);
    return true;
}

// Replaces the store with the entries: a fresh 0600 file renamed into place.
bool credentials_write(const std::string &path, const std::vector<credential_entry> &entries)
{
    std::string text;
    for (const credential_entry &e : entries) {
        text += e.name;
        text.push_back(' ');
        hex_encode(e.secret, text);
        text.push_back('\n');
    }

    // Private mode: 0600 from the start and no library buffer holding a copy.
    cfile *fp = cf_open_raw_path(path.c_str(), "wb", CFILE_PRIVATE);
    bool ok = fp != nullptr;
    if (ok && !text.empty() && cf_write(text.data(), (int)text.size(), 1, fp) != 1) {
        cf_close_discard(fp);
        ok = false;
    } else if (ok) {
        ok = cf_close(fp) == 0;
    }
    credential_wipe(text);
    return ok;
}

// Sets (secret non-null) or removes (secret null) one entry and rewrites.
int credentials_change(const char *name, const char *secret)
{
    if (!credential_name_valid(name)) {
        return 0;
    }
    const std::string folder = credentials_folder();
    if (folder.empty()) {
        return 0;
    }
    const std::string path = folder + OS_CREDENTIALS_FILE_NAME;

    std::vector<credential_entry> entries;
    if (!credentials_read(path, entries)) {
        return 0;
    }

    bool found = false;
    for (size_t i = 0; i < entries.size(); i++) {
        if (entries[i].name == name) {
            credential_wipe(entries[i].secret);
            if (secret) {
                entries[i].secret = secret;
            } else {
                entries.erase(entries.begin() + (long)i);
            }
            found = true;
            break;
        }
    }
    if (!found && !secret) {
        credential_wipe_all(entries);
        return 1;
    }
    if (!found) {
        entries.push_back(credential_entry{name, secret});
    }

    const bool ok = credentials_write(path, entries);
    credential_wipe_all(entries);
    return ok ? 1 : 0;
}

}  // namespace

int os_credential_set(const char *name, const char *secret)
{
    return credentials_change(name, secret ? secret : "");
}

int os_credential_remove(const char *name)
{
    return credentials_change(name, nullptr);
}

int os_credential_get(const char *name, char *out, size_t out_size)
{
    if (!out || out_size == 0) {
        return -1;
    }
    out[0] = '\0';
    if (!credential_name_valid(name)) {
        return 0;
    }
    const std::string folder = credentials_folder();
    if (folder.empty()) {
        return 0;
    }

    std::vector<credential_entry> entries;
    if (!credentials_read(folder + OS_CREDENTIALS_FILE_NAME, entries)) {
        return -1;
    }
    int result = 0;
    for (const credential_entry &e : entries) {
        if (e.name == name) {
            if (e.secret.size() + 1 > out_size || e.secret.find('\0') != std::string::npos) {
                result = -1;
            } else {
                memcpy(out, e.secret.c_str(), e.secret.size() + 1);
                result = 1;
            }
            break;
        }
    }
    credential_wipe_all(entries);
    return result;
}
