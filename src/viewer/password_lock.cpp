#include "viewer/password_lock.h"

#include <cstring>

#include "state/program_state.h"
#include "platform/speaker.h"
#include "platform/timer.h"
#include "viewer/key_commands.h"

namespace {

void sound_unlock_tones() {
    for (unsigned hertz : UNLOCK_TONES_HZ) {
        sound(hertz);
        delay_ms(UNLOCK_TONE_MS);
    }
    nosound();
}

}  // namespace

void install_password_lock() { set_password_check(password_check); }

void password_check(unsigned char key) {
    ProgramState& s = state();
    const size_t length = strnlen(s.saver_password, sizeof s.saver_password - 1);
    // A run left over from a longer password can never index past this one.
    if (s.password_progress < 0 || static_cast<size_t>(s.password_progress) > length) s.password_progress = 0;
    const size_t at = static_cast<size_t>(s.password_progress);
    if (at < length && key == static_cast<unsigned char>(s.saver_password[at]))
        ++s.password_progress;
    else
        s.password_progress = 0;
    if (static_cast<size_t>(s.password_progress) < length) return;
    sound_unlock_tones();
    s.saver_protected = 0;
}
