// Every graphics test starts from the same place: every layer as a fresh process has it
// (a fresh program state, an empty key queue, a DAC of zeros, ...), then the headless
// screen in text mode, the virtual clock at 0, and a key queue that can never block on
// standard input.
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
#include "support/program_layers.h"

class HeadlessScreen : public ::testing::Test {
protected:
    void SetUp() override {
        start_program_layers();
        headless_select();
        kb_mark_input_ended(true);
    }
    void TearDown() override { stop_program_layers(); }
};
