// Every graphics test starts from the same place: a fresh program state, the headless
// screen in text mode, the virtual clock at 0, an empty key queue that can never block
// on standard input, and a DAC of zeros.
#pragma once

#include <gtest/gtest.h>

#include "state/program_state.h"
#include "platform/graphics_backend.h"
#include "platform/graphics_screen.h"
#include "platform/headless/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "platform/vga_dac.h"
#include "platform/video_bios.h"

class HeadlessScreen : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_program_state();
        headless_select();
        vbe_set_bios_version(VBE_VERSION);
        vbe_forget_display_start();
        dac_reset();
        kb_clear();
        kb_mark_input_ended(true);
    }
    void TearDown() override {
        if (screen_mode().graphics) screen_set_text();
        kb_set_pump(nullptr);
        kb_clear();
        graphics_use_backend(nullptr);
    }
};
