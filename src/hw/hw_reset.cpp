#include "hw/hw_reset.h"

#include "hw/mouse.h"

void hw_reset() { mouse_present = 0; }
