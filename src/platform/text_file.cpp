/*
 * Opens files under DOS names and reads them as text through one small buffer. A name passes
 * through dos_path and, for reading, resolve_dos_name before fopen sees it. text_gets and the
 * integer scanner take characters from peek_char and get_char, which ask fill for the one or two
 * bytes they need and apply the Ctrl-Z and CR LF rules. The bytes come from an open file or from a
 * string in memory, and the character readers do not know which. A stream belongs to the caller
 * until text_close deletes it.
 */
#include "platform/text_file.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

constexpr char DOS_EOF = 0x1A;

}  // namespace

std::string dos_path(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string resolve_dos_name(const std::string& dos_name) {
    const std::string name = dos_path(dos_name);
    // An exact match skips the scan, so of two entries differing only in case the one spelled as
    // asked wins.
    if (name.empty() || exists(name)) return name;
    size_t slash = name.find_last_of('/');
    // The slash stays on the directory so that an entry can be appended directly: "data/MAP.TXT"
    // splits into "data/" and "MAP.TXT", and an entry map.txt gives "data/map.txt".
    std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    // Only the last part of the path is matched without case; a folder in the wrong case ends
    // here.
    if (!dir) return name;
    std::string found = name;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, base.c_str()) == 0) {
            found = directory + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

FILE* fopen_dos(const std::string& name, const char* mode) {
    if (mode[0] == 'r') return std::fopen(resolve_dos_name(name).c_str(), mode);
    return std::fopen(dos_path(name).c_str(), mode);
}

bool dos_file_exists(const std::string& name) {
    FILE* file = fopen_dos(name, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

namespace {

// Keeps at least `wanted` bytes ahead in the buffer when the source has them; false
// when fewer are left.
bool fill(TextFile* file, size_t wanted) {
    if (file->raw_end - file->raw_at >= wanted) return true;
    // Sliding the unread bytes to the front makes room behind them. With a CR in the last place
    // (raw_at 8191, raw_end 8192) and two bytes wanted, the CR moves to 0 and up to 8191 bytes
    // follow it.
    if (file->raw_at > 0) {
        std::memmove(file->raw, file->raw + file->raw_at, file->raw_end - file->raw_at);
        file->raw_end -= file->raw_at;
        file->raw_at = 0;
    }
    while (file->raw_end < wanted) {
        size_t room = TextFile::CHUNK - file->raw_end;
        size_t got = 0;
        if (file->source) {
            got = std::fread(file->raw + file->raw_end, 1, room, file->source);
        } else {
            got = std::min(room, file->held.size() - file->held_at);
            std::memcpy(file->raw + file->raw_end, file->held.data() + file->held_at, got);
            file->held_at += got;
        }
        if (got == 0) return false;
        file->raw_end += got;
    }
    return true;
}

// Text mode: a Ctrl-Z ends the file, CR LF reads as LF. EOF at the end.
int peek_char(TextFile* file) {
    // Once set, ended stops further reading until text_rewind, so bytes after a Ctrl-Z are not
    // returned.
    if (file->ended || !fill(file, 1)) {
        file->ended = true;
        return EOF;
    }
    char c = file->raw[file->raw_at];
    if (c == DOS_EOF) {
        file->ended = true;
        return EOF;
    }
    // The second fill may slide the buffer, so raw_at is looked up again after it. A CR without a
    // line feed behind it is returned as itself.
    if (c == '\r' && fill(file, 2) && file->raw[file->raw_at + 1] == '\n') return '\n';
    // Unsigned, so that byte 0xFF reads as 255 and not as EOF.
    return static_cast<unsigned char>(c);
}

// The next character, EOF (and eof set) at the end.
int get_char(TextFile* file) {
    int c = peek_char(file);
    if (c == EOF) {
        file->eof = true;
        return EOF;
    }
    // peek_char has answered a line feed while raw_at still stands on the CR; both bytes are
    // passed here.
    if (c == '\n' && file->raw[file->raw_at] == '\r') file->raw_at += 2;
    else ++file->raw_at;
    return c;
}

}  // namespace

TextFile* text_open(const std::string& name) {
    FILE* file = fopen_dos(name, "rb");
    if (!file) return nullptr;
    auto* text = new TextFile;
    text->source = file;
    // A first read, so that a name that opens but cannot be read (a folder) fails here.
    fill(text, 1);
    // An empty file sets no error, so it opens and gives EOF at the first read.
    if (std::ferror(file)) {
        text_close(text);
        return nullptr;
    }
    return text;
}

TextFile* text_from_bytes(const std::string& bytes) {
    auto* text = new TextFile;
    text->held = bytes;
    return text;
}

void text_close(TextFile* file) {
    if (file->source) std::fclose(file->source);
    delete file;
}

void text_rewind(TextFile* file) {
    if (file->source) {
        std::rewind(file->source);
    }
    file->held_at = 0;
    file->raw_at = file->raw_end = 0;
    file->ended = false;
    file->eof = false;
}

char* text_gets(char* buffer, int size, TextFile* file) {
    if (size <= 0) return nullptr;
    if (peek_char(file) == EOF) {
        file->eof = true;
        return nullptr;
    }
    int n = 0;
    // One place is kept for the closing zero: size 4 on "abcdef" gives "abc" and leaves "def" for
    // the next call.
    while (n < size - 1) {
        int c = get_char(file);
        if (c == EOF) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return buffer;
}

namespace {

int peek(TextFile* file) {
    int c = peek_char(file);
    if (c == EOF) file->eof = true;
    return c;
}

void skip_space(TextFile* file) {
    for (int c = peek(file); c != EOF && std::isspace(c); c = peek(file)) get_char(file);
}

// One "%d" conversion: white space, an optional sign, digits. False when no digit.
bool scan_int(TextFile* file, int& value) {
    skip_space(file);
    std::string digits;
    int c = peek(file);
    if (c == '+' || c == '-') {
        digits.push_back(static_cast<char>(c));
        get_char(file);
    }
    // Leading zeros are dropped and digits past what any int holds only matter to the
    // clamp below, so a number of any length takes a few bytes.
    bool any_digit = false;
    for (c = peek(file); c != EOF && std::isdigit(c); c = peek(file)) {
        any_digit = true;
        // Zeros add nothing to digits, so "0" leaves it empty and strtoll makes 0 of that;
        // any_digit is what tells this from no number. "-007" becomes "-7".
        bool leading_zero = c == '0' && (digits.empty() || digits == "+" || digits == "-");
        if (!leading_zero && digits.size() < 24) digits.push_back(static_cast<char>(c));
        get_char(file);
    }
    if (!any_digit) return false;
    long long parsed = std::strtoll(digits.c_str(), nullptr, 10);
    if (parsed > 2147483647LL) parsed = 2147483647LL;
    if (parsed < -2147483647LL - 1) parsed = -2147483647LL - 1;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

int text_scan_three_ints(TextFile* file, int& a, int& b, int& c) {
    skip_space(file);
    if (peek(file) == EOF) return EOF;
    int* targets[3] = {&a, &b, &c};
    for (int n = 0; n < 3; ++n) {
        // The targets before the failing one keep their new values: "12 x" returns 1 with a set to
        // 12.
        if (!scan_int(file, *targets[n])) return n;
    }
    skip_space(file);
    return 3;
}
