// The viewer's own state as a fresh process has it: no password lock in place and no
// palette file being fed to the saver. The viewer layer's one reset.
#pragma once

void viewer_reset();
