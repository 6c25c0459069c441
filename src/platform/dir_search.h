// Directory search by wildcard, standing in for DOS find-first/find-next: plain files of
// the pattern's directory whose names match without regard to letter case, in sorted
// name order. The program reads the bare name for its messages and opens the path.
#pragma once

#include <string>
#include <vector>

struct DirSearch {
    std::vector<std::string> names;  // bare names of every match, in order
    std::string directory;           // the pattern's directory part, "" for the current one
    size_t next = 0;                 // index of the match the next find_next returns
    std::string name;                // bare name of the current match
    std::string path;                // path to open the current match by
};

// Starts a search; 0 when a file was found (its name and path are in `search`),
// non-zero when nothing matches, as DOS returned it.
int find_first(const char* pattern, DirSearch& search);

// Moves to the next match; 0 when one was found, non-zero when the list is done.
int find_next(DirSearch& search);

// Wildcard test of one bare name: '*' any run, '?' one character, letter case ignored.
bool wildcard_match(const char* pattern, const char* name);
