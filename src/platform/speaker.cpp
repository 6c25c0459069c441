/*
 * Passes frequencies to the graphics backend, where zero means silence.
 */
#include "platform/speaker.h"

#include "platform/graphics_backend.h"

void sound(unsigned hertz) { graphics_backend().tone(hertz); }
void nosound() { graphics_backend().tone(0); }
