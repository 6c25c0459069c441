/*
 * Storage for the kits' shared mode variables, zero until assigned.
 */
#include "platform/kit_variables.h"

int16_t ScrnPhysicalPixelWidth = 0;
int16_t ScrnPhysicalHeight = 0;
int16_t CurrXMode = 0;
int16_t VisiblePageOffs = 0;

int16_t maxx = 0;
int16_t maxy = 0;
int16_t bytesperline = 0;
