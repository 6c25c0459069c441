/*
 * Hands the entry's exit code to sys_exit rather than returning it.
 */
#include "driver/entry.h"
#include "platform/process.h"

int main(int argc, char** argv) { sys_exit(kelmora_main(argc, argv)); }
