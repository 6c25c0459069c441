// Files written whole or not at all: the data goes to a temporary file beside the
// target, which is renamed over the target only after it was closed without error. A
// crash, a kill or a full disk therefore leaves the old file (if any) as it was. A
// target that exists and is not a plain file (a device, say) is written directly.
#pragma once

#include <cstdio>
#include <string>

// Opens a new file that will become `target` (a Linux path); nullptr when it cannot be
// created.
FILE* atomic_open(const std::string& target);

// Closes the file and puts it in place; false when the close or the rename failed, in
// which case the temporary file is gone and the target untouched.
bool atomic_commit(FILE* file);

// Closes the file and throws away what was written.
void atomic_discard(FILE* file);
