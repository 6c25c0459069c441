#include "viewer/viewer_reset.h"

#include "viewer/key_commands.h"
#include "viewer/saver_loop.h"

void viewer_reset() {
    set_password_check(nullptr);
    saver_close_feed();
}
