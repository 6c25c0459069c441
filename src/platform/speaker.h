// The PC speaker: a square wave at a frequency until it is switched off, played by the
// graphics backend (SDL audio; silence where there is no audio device; recorded by the
// headless screen).
#pragma once

void sound(unsigned hertz);
void nosound();
