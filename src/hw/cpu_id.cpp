#include "hw/cpu_id.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

int16_t CPU = 0;

namespace {

constexpr int16_t CODE_486 = 6;
constexpr int16_t CODE_PENTIUM = 8;
constexpr int16_t PROTECTED_MODE_BIT = 1;

// A Linux program always runs in protected mode, and every processor it runs on is of
// the Pentium class or later, unless CPUID (where there is one) says otherwise.
int16_t processor_class() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return CODE_486;
    unsigned family = (eax & 0xF00u) >> 8;
    return family < 5 ? CODE_486 : CODE_PENTIUM;
#else
    return CODE_PENTIUM;
#endif
}

// The coprocessor's control word just after FNINIT: 0x037F when one answers, so that
// the six exception masks and the precision bits (mask 0x033F) are all set.
bool coprocessor_answers() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned short control = 0;
    __asm__ volatile("fninit\n\tfnstcw %0" : "=m"(control));
    return (control & 0x033F) == 0x033F;
#else
    return true;
#endif
}

}  // namespace

int16_t queryCpu() {
    CPU = static_cast<int16_t>(processor_class() + PROTECTED_MODE_BIT);
    return CPU;
}

int16_t queryFpu() {
    if (!coprocessor_answers()) return 0;
    if (CPU < 2) return 1;
    // The emulate-coprocessor bit of the machine status word is never set for a Linux
    // process on hardware with a coprocessor, so no emulation case arises here.
    if (CPU < 4) return 2;
    if (CPU < 6) return 3;  // an 80386 with an 80287 or 80387; not reachable on Linux
    return CPU >= CODE_PENTIUM ? 5 : 4;
}

const char* cpu_name(int16_t code) {
    switch (code) {
        case 4: return "80386 (real mode)";
        case 5: return "80386 (protected mode)";
        case 6: return "80486 (real mode)";
        case 7: return "80486 (protected mode)";
        case 8: return "Pentium (real mode)";
        case 9: return "Pentium (protected mode)";
        default: return "Unknown!";
    }
}

const char* fpu_name(int16_t code) {
    switch (code) {
        case 0: return "None! (Good luck!)";
        case 1: return "8087 ?!?!";
        case 2: return "80287 ?!?!";
        case 3: return "80387";
        case 4: return "80487";
        case 5: return "Pentium";
        default: return "Unknown!";
    }
}
