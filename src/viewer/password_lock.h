// The lock of a screen saver started with a password: while saver_protected is set,
// every key goes here instead of to the key commands, and only the password typed in
// one run (letter case counts) lifts the lock. The password itself is never shown,
// echoed, logged or written anywhere by the program.
#pragma once

// Hands keys of a locked screen to password_check from now on.
void install_password_lock();

// One typed key: a match moves the typed run on; any other key starts it again from
// nothing (that key is not tried as a first character). The whole password unlocks,
// with three rising tones.
void password_check(unsigned char key);

// The unlock tones: 400, 600 and 800 Hz for 50 ms each.
constexpr unsigned UNLOCK_TONES_HZ[] = {400, 600, 800};
constexpr unsigned UNLOCK_TONE_MS = 50;
