#include "viewer/viewer_reset.h"

#include "viewer/key_commands.h"
#include "viewer/saver_loop.h"
#include "viewer/view_history.h"

void viewer_reset() {
    view_history_reset();
    set_password_check(nullptr);
    saver_close_feed();
}
