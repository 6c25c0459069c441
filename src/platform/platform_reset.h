// The stand-ins as a fresh process has them, and their shut-down: the one reset of the
// platform layer, which test fixtures call before the layers above it.
#pragma once

// Text mode, an empty key buffer with no key source, a DAC of zeros, the VBE BIOS of
// the stand-in's version, no mouse driver loaded, a fresh tracked heap, the real clock.
void platform_reset();

// Back to text mode, the key source and the graphics backend handed back.
void platform_stop();
