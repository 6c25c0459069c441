#include "platform/text_file.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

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
    if (name.empty() || exists(name)) return name;
    size_t slash = name.find_last_of('/');
    std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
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

TextFile* text_open(const std::string& name) {
    FILE* file = fopen_dos(name, "rb");
    if (!file) return nullptr;
    auto* text = new TextFile;
    char chunk[8192];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->data.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        delete text;
        return nullptr;
    }
    // Text mode: Ctrl-Z ends the file, CR LF becomes LF.
    size_t end = text->data.find(DOS_EOF);
    if (end != std::string::npos) text->data.resize(end);
    std::string cooked;
    cooked.reserve(text->data.size());
    for (size_t i = 0; i < text->data.size(); ++i) {
        if (text->data[i] == '\r' && i + 1 < text->data.size() && text->data[i + 1] == '\n') continue;
        cooked.push_back(text->data[i]);
    }
    text->data.swap(cooked);
    return text;
}

void text_close(TextFile* file) { delete file; }

void text_rewind(TextFile* file) {
    file->pos = 0;
    file->eof = false;
}

char* text_gets(char* buffer, int size, TextFile* file) {
    if (size <= 0) return nullptr;
    if (file->pos >= file->data.size()) {
        file->eof = true;
        return nullptr;
    }
    int n = 0;
    while (n < size - 1) {
        if (file->pos >= file->data.size()) {
            file->eof = true;
            break;
        }
        char c = file->data[file->pos++];
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return buffer;
}

namespace {

int peek(TextFile* file) {
    if (file->pos >= file->data.size()) {
        file->eof = true;
        return EOF;
    }
    return static_cast<unsigned char>(file->data[file->pos]);
}

void skip_space(TextFile* file) {
    for (int c = peek(file); c != EOF && std::isspace(c); c = peek(file)) ++file->pos;
}

// One "%d" conversion: white space, an optional sign, digits. False when no digit.
bool scan_int(TextFile* file, int& value) {
    skip_space(file);
    std::string digits;
    int c = peek(file);
    if (c == '+' || c == '-') {
        digits.push_back(static_cast<char>(c));
        ++file->pos;
    }
    for (c = peek(file); c != EOF && std::isdigit(c); c = peek(file)) {
        digits.push_back(static_cast<char>(c));
        ++file->pos;
    }
    if (digits.empty() || digits == "+" || digits == "-") return false;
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
        if (!scan_int(file, *targets[n])) return n;
    }
    skip_space(file);
    return 3;
}
