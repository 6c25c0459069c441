// The saver loop on the headless screen: palette feeds and their time to live, the keys
// that act on them, mouse panning of pictures, and the saver render as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/render.h"
#include "files/pcx_loader.h"
#include "hw/mouse.h"
#include "platform/mode_x_kit.h"
#include "platform/mouse_driver.h"
#include "platform/screen_placement.h"
#include "platform/video_bios.h"
#include "viewer/saver_fixture.h"
#include "viewer/saver_loop.h"

namespace {

constexpr uint8_t ESC = 27;

DacColour grey(int) { return {40, 40, 40}; }
// Line n of the fed palette, in 8-bit components; distinct for every n below 60.
DacColour fed(int n) { return {static_cast<uint8_t>(4 * n + 8), static_cast<uint8_t>(200 - 2 * n), static_cast<uint8_t>(4 * n)}; }
DacColour six_bit(DacColour c) { return {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2), static_cast<uint8_t>(c.b >> 2)}; }

class SaverLoop : public SaverScreen {
protected:
    // Runs the loop, watching every pass; `act` may type keys (it gets the pass number,
    // 0 being the keyboard test before the first pass) and returns false to stop.
    int16_t run(const std::function<bool(int, const SaverPass&)>& act) {
        passes_.clear();
        watch_passes([this, act](const SaverPass& pass) {
            int number = static_cast<int>(passes_.size());
            passes_.push_back(pass);
            if (!act(number, pass)) kb_push(ESC);
        });
        int16_t result = saver_input_loop();
        saver_pass_watcher() = nullptr;
        return result;
    }
    // The first pass at or after `from` in which the saver was feeding.
    int first_feeding_pass(int from = 1) const {
        for (size_t n = static_cast<size_t>(from); n < passes_.size(); ++n)
            if (passes_[n].saver_state == 1) return static_cast<int>(n);
        return -1;
    }
    std::vector<SaverPass> passes_;
};

TEST_F(SaverLoop, AFeedWritesOneLinePerPassIntoRegister1AndTheStepMovesItOn) {
    write_palette("a.map", 10, grey);
    write_palette("b.map", 5, fed);
    use_palettes("*.map");
    ask_for(320, 200);
    ProgramState& s = state();
    s.palette_ttl = 2;
    s.cycle_speed = 1;
    start();
    ASSERT_EQ(s.last_color, 9);
    int16_t result = run([](int number, const SaverPass&) { return number < 120; });
    EXPECT_EQ(result, 0);

    int feed = first_feeding_pass();
    ASSERT_GT(feed, 0);
    // The pass that found the time up opened b.map; the passes after it feed its lines.
    for (int k = 0; k < 5; ++k) {
        const SaverPass& pass = passes_[static_cast<size_t>(feed + 1 + k)];
        EXPECT_EQ(pass.saver_state, 1) << k;
        EXPECT_TRUE(same_colour(pass.reg1, six_bit(fed(k)))) << "line " << k;
        if (k > 0) {
            EXPECT_TRUE(same_colour(pass.reg2, six_bit(fed(k - 1)))) << "line " << k - 1 << " moved on";
        }
    }
    // The end of the file ends the feed and restarts the time to live.
    const SaverPass& after = passes_[static_cast<size_t>(feed + 6)];
    EXPECT_EQ(after.saver_state, 0);
    // Next comes a.map again (the search starts over), then b.map.
    int second = first_feeding_pass(feed + 6);
    ASSERT_GT(second, 0);
    EXPECT_GT(passes_[static_cast<size_t>(second)].ticks - after.ticks, 2);
    EXPECT_TRUE(same_colour(passes_[static_cast<size_t>(second + 1)].reg1, six_bit(grey(0))));
    int third = first_feeding_pass(second + 10 + 2);
    ASSERT_GT(third, 0);
    EXPECT_TRUE(same_colour(passes_[static_cast<size_t>(third + 1)].reg1, six_bit(fed(0))));
    EXPECT_EQ(s.last_color, 9);  // a feed never changes the cycled range
}

// Input that ends with keys still queued: each of them acts ("d" reverses the cycling),
// then the saver leaves as on Escape instead of cycling for ever.
TEST_F(SaverLoop, AtTheEndOfInputTheQueuedKeysActThenTheSaverLeaves) {
    ask_for(320, 200);
    ProgramState& s = state();
    s.cycle_speed = 1;
    start();
    const int16_t direction = s.direction;
    // Both keys come at once and are the last input there is.
    headless_key_at(100, 'd');
    headless_key_at(100, '0');
    // A saver that never ends is stopped after many passes (without an event of the
    // script's, which would be input still to come).
    static KeyPump inner;
    static int passes;
    inner = kb_get_pump();
    passes = 0;
    kb_set_pump([](bool wait) {
        if (++passes == 500) kb_push(ESC);
        inner(wait);
    });
    EXPECT_EQ(saver_input_loop(), 0);
    kb_set_pump(inner);
    EXPECT_LT(passes, 500) << "the saver went on after its input had ended";
    EXPECT_NE(s.direction, direction) << "the queued d was dropped";
}

// Keys that break off the waits between two palette steps do not hasten the steps: in
// 2.1 seconds of a speed of 20 (20 retraces, 286 ms, a step) there are 7 steps, with a
// key every 50 ms as without.
TEST_F(SaverLoop, KeysDuringTheWaitsKeepTheCyclingsPace) {
    write_palette("a.map", 60, fed);
    use_palettes("a.map");
    ask_for(320, 200);
    ProgramState& s = state();
    s.cycle_speed = 20;
    s.palette_ttl = 32000;
    start();
    for (bool typing : {false, true}) {
        const double t = timer_now_ms();
        static std::vector<DacColour> seen;
        seen.clear();
        for (int ms = 5; ms < 2100; ms += 5)
            headless_at(t + ms, [] {
                if (seen.empty() || !same_colour(seen.back(), dac_register(1))) seen.push_back(dac_register(1));
            });
        if (typing)
            for (int ms = 50; ms < 2100; ms += 50) headless_key_at(t + ms, 'z');
        headless_key_at(t + 2100, ESC);
        EXPECT_EQ(saver_input_loop(), 0);
        EXPECT_EQ(seen.size(), 8u) << (typing ? "typing" : "silent") << ": the first colour and 7 steps";
    }
}

TEST_F(SaverLoop, ASingleMatchFeedsTheSameFileAgain) {
    write_palette("only.map", 3, fed);
    use_palettes("only.map");
    ask_for(320, 200);
    state().palette_ttl = 1;
    start();
    int feeds = 0;
    run([&feeds, this](int number, const SaverPass& pass) {
        if (number > 0 && pass.saver_state == 1 && passes_[static_cast<size_t>(number - 1)].saver_state == 0)
            ++feeds;
        return number < 400 && (feeds < 3 || pass.saver_state == 1);
    });
    ASSERT_EQ(feeds, 3);
    const int last = first_feeding_pass(static_cast<int>(passes_.size()) - 5);
    ASSERT_GT(last, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(same_colour(passes_[static_cast<size_t>(last + 1 + k)].reg1, six_bit(fed(k)))) << k;
}

TEST_F(SaverLoop, TheSwitchStartsOnTheFirstPassMoreThanTheTimeToLiveLater) {
    write_palette("a.map", 256, grey);
    write_palette("b.map", 256, fed);
    use_palettes("*.map");
    ask_for(320, 200);
    ProgramState& s = state();
    ASSERT_EQ(s.palette_ttl, 72);
    start();
    run([](int, const SaverPass& pass) { return pass.saver_state == 0; });
    const int32_t started = passes_[0].ticks;
    const int feed = first_feeding_pass();
    ASSERT_GT(feed, 1);
    EXPECT_GE(passes_[static_cast<size_t>(feed)].ticks - started, 73);
    EXPECT_LT(passes_[static_cast<size_t>(feed - 1)].ticks - started, 73);
}

TEST_F(SaverLoop, NStartsTheSwitchOnTheNextTickAndDIsIgnoredDuringAFeed) {
    write_palette("a.map", 256, grey);
    write_palette("b.map", 40, fed);
    use_palettes("*.map");
    ask_for(320, 200);
    ProgramState& s = state();
    start();
    int32_t n_tick = -1;
    int16_t during_feed = -1, after_feed = -1;
    int feed_ended = -1;
    run([&](int number, const SaverPass& pass) {
        if (number == 2) kb_push('d');  // before any feed: the direction turns
        if (number == 5) {
            n_tick = pass.ticks;
            kb_push('n');
        }
        if (pass.saver_state == 1 && during_feed < 0) {
            during_feed = pass.direction;
            kb_push('d');  // during the feed: ignored
        }
        if (during_feed >= 0 && pass.saver_state == 0 && feed_ended < 0) {
            feed_ended = number;
            kb_push('d');  // after it: works again
        }
        if (feed_ended >= 0 && number == feed_ended + 1) after_feed = pass.direction;
        return feed_ended < 0 || number < feed_ended + 2;
    });
    const int feed = first_feeding_pass();
    ASSERT_GT(feed, 5);
    EXPECT_EQ(passes_[static_cast<size_t>(feed)].ticks, n_tick + 1);
    EXPECT_EQ(passes_[static_cast<size_t>(feed - 1)].ticks, n_tick);
    EXPECT_EQ(during_feed, 1);
    EXPECT_EQ(passes_[static_cast<size_t>(feed + 2)].direction, 1);
    EXPECT_EQ(passes_[static_cast<size_t>(feed_ended - 1)].direction, 1);
    EXPECT_EQ(after_feed, 0);
    EXPECT_EQ(s.direction, 0);
}

TEST_F(SaverLoop, NoPaletteToSwitchToKeepsTheCurrentOneCycling) {
    write_palette("a.map", 50, fed);
    use_palettes("a.map");
    ask_for(320, 200);
    start();
    ASSERT_EQ(std::remove("a.map"), 0);  // gone after the start-up read it
    ProgramState& s = state();
    s.palette_ttl = 1;
    DacColour first = dac_register(1);
    run([](int number, const SaverPass&) { return number < 60; });
    EXPECT_EQ(first_feeding_pass(), -1);
    EXPECT_EQ(s.saver_state, 0);
    EXPECT_FALSE(same_colour(dac_register(1), first));  // still cycling
    EXPECT_GT(s.palette_start_time, passes_[0].ticks);  // and trying again each time
}

TEST_F(SaverLoop, KeysEndTheLoopWithTheirResults) {
    ask_for(320, 200);
    start();
    ProgramState& s = state();
    struct Case {
        uint8_t key;
        int16_t result;
        int16_t cfg_stop;
    };
    for (const Case& c : {Case{' ', 1, 0}, Case{ESC, 0, 0}, Case{'Q', 0, 1}}) {
        s.cfg_stop = 0;
        int16_t result = run([&c](int number, const SaverPass&) {
            if (number == 3) kb_push(c.key);
            return number < 50;
        });
        EXPECT_EQ(result, c.result) << c.key;
        EXPECT_EQ(s.cfg_stop, c.cfg_stop) << c.key;
        EXPECT_EQ(passes_.size(), 4u) << c.key;
    }
}

// Panning: a saver showing a 640 × 1000 picture on the 640 × 480 VESA screen.
class SaverPanning : public SaverLoop {
protected:
    void SetUp() override {
        SaverLoop::SetUp();
        write_picture("tall.pcx", 640, 1000, [](int x, int y) { return (x / 8 + y) % 200 + 1; });
        ask_for(640, 480);
        show_pictures("tall.pcx");
        start();
        load_pcx_now();
        headless_mouse_to(100, 100);
        int16_t h, v;
        ms_read_motion_counters(&h, &v);
    }
    void load_pcx_now() {
        load_pcx();
        ASSERT_EQ(state().ysize, 1000);
        ASSERT_EQ(state().mouse, 3);
    }
};

TEST_F(SaverPanning, SmallMotionDownMovesByEightRowsAndTheSameUpDoesNot) {
    ProgramState& s = state();
    std::vector<int16_t> rows;
    int16_t result = run([&rows](int number, const SaverPass& pass) {
        if (number > 0) rows.push_back(pass.py);
        if (number == 1) headless_mouse_to(100, 103);
        if (number == 3) headless_mouse_to(100, 100);
        if (number == 5) headless_mouse_to(100, 107);
        return number < 7;
    });
    EXPECT_EQ(result, 0);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 8);  // 3 rows down: the next group of 8
    EXPECT_EQ(rows[3], 8);  // 3 rows up: raised back to it
    EXPECT_EQ(rows[5], 16);
    EXPECT_EQ(s.px, 0);  // the picture is no wider than the screen
    EXPECT_EQ(vbe_last_display_start().y, 16);
}

TEST_F(SaverPanning, TheOffsetStaysInsideThePicture) {
    ProgramState& s = state();
    int16_t highest = 0;
    run([&highest](int number, const SaverPass& pass) {
        highest = std::max(highest, pass.py);
        if (number < 30) mouse_driver_motion(0, 97);
        if (number == 40) mouse_driver_motion(0, -5000);
        return number < 45;
    });
    // 1000 rows on a screen of scr_height 479 (the VESA family's last row).
    EXPECT_EQ(highest, 1000 - 479 - 1);
    EXPECT_EQ(s.py, 0);
    EXPECT_EQ(vbe_last_display_start().y, 0);

    // On a 480-row screen a 1000-row picture stops at 519.
    s.scr_height = 480;
    highest = 0;
    run([&highest](int number, const SaverPass& pass) {
        highest = std::max(highest, pass.py);
        if (number < 30) mouse_driver_motion(0, 101);
        return number < 35;
    });
    EXPECT_EQ(highest, 519);
}

TEST_F(SaverPanning, TheLeftButtonDrawsThePictureAgain) {
    int16_t result = run([](int number, const SaverPass&) {
        if (number == 2) headless_mouse_button(0, true);
        if (number == 3) headless_mouse_button(0, false);
        return number < 20;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(passes_.size(), 4u);  // the pass after the press
}

TEST_F(SaverLoop, ASaverThatDoesNotCycleWaitsAFramePerPass) {
    ask_for(320, 200);  // Mode X: a retrace is 1/70 s
    ProgramState& s = state();
    s.cycle_speed = -1;
    s.palette_ttl = 30000;
    start();
    const DacColour before = dac_register(5);
    run([](int number, const SaverPass&) { return number < 140; });
    ASSERT_EQ(passes_.size(), 141u);
    // 140 passes, 140 retraces: two seconds, 36 ticks of 18.2 a second.
    EXPECT_GE(passes_.back().ticks - passes_[1].ticks, 35);
    EXPECT_LE(passes_.back().ticks - passes_[1].ticks, 37);
    EXPECT_TRUE(same_colour(dac_register(5), before)) << "nothing cycles";
}

class SaverRender : public SaverScreen {};

TEST_F(SaverRender, APictureSaverCyclesShowsTheNextPictureOnAClickAndEndsOnEscape) {
    write_picture("one.pcx", 320, 200, [](int x, int) { return x % 50 + 1; });
    write_picture("two.pcx", 320, 200, [](int, int y) { return y % 50 + 100; });
    ask_for(320, 200);
    show_pictures("*.pcx");
    ProgramState& s = state();
    s.iterations = 60;
    // A click held on long after the next picture is up: the saver answers the press at
    // once, and once only.
    headless_button_at(502, 0, true);
    headless_button_at(850, 0, false);
    headless_at(900, [] {
        // The second picture is up: its pixels, and its colours cycling over 1–59.
        EXPECT_EQ(x_get_pix(5, 120, 0), 120 % 50 + 100);
        EXPECT_NE(dac_register(1).r, 1 >> 2);
    });
    headless_key_at(1000, ESC);
    output_ += capture_output([] { render(); });
    EXPECT_EQ(s.run_state, 0);
    EXPECT_FALSE(screen_mode().graphics);
    EXPECT_STREQ(s.pic_file, "one.pcx");  // two shown, one next
    EXPECT_NE(output_.find("Mouse check: "), std::string::npos);
    // Registers past the cycled range keep the picture's colours.
    EXPECT_EQ(dac_register(200).r, 200 >> 2);
}

TEST_F(SaverRender, AComputedSaverDrawsThePictureAndCyclesItsPalette) {
    ask_for(320, 200);
    ProgramState& s = state();
    s.iterations = 64;
    s.cycle_speed = 1;
    struct Look {
        std::vector<uint32_t> shown;
        std::vector<int> pixels;
    };
    static Look early, late;
    auto look = [](Look& at) {
        at.shown = headless_screenshot();
        at.pixels.clear();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) at.pixels.push_back(x_get_pix(x, y, 0));
    };
    headless_at(300, [look] { look(early); });
    headless_at(800, [look] { look(late); });
    headless_key_at(1000, ESC);
    output_ += capture_output([] { render(); });
    ASSERT_EQ(early.shown.size(), 320u * 200u);
    // The same pixels, other colours.
    EXPECT_EQ(early.pixels, late.pixels);
    int changed = 0;
    for (size_t n = 0; n < early.shown.size(); ++n) changed += early.shown[n] != late.shown[n];
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(s.run_state, 0);
    EXPECT_EQ(s.mouse, 0);  // a saver without a picture has no mouse check
    EXPECT_EQ(output_.find("Mouse check"), std::string::npos);
}

TEST_F(SaverRender, InAHostsWindowThePasswordLockIsOffWithANote) {
    ask_for(320, 200);
    ProgramState& s = state();
    s.iterations = 16;
    s.saver_protected = 1;
    set_text(s.saver_password, "Zq7x");
    screen_set_placement({false, HostWindow::window_id, 0x10});
    headless_key_at(500, ESC);  // would be taken by a lock
    // Should the lock be on after all, it comes off later, so that the test ends.
    headless_at(3000, [] { state().saver_protected = 0; });
    headless_key_at(3100, ESC);
    testing::internal::CaptureStderr();
    output_ += capture_output([] { render(); });
    const std::string note = testing::internal::GetCapturedStderr();
    screen_set_placement({});
    EXPECT_EQ(s.run_state, 0);
    EXPECT_LT(timer_now_ms(), 3000) << "the first Escape did not end the saver";
    EXPECT_EQ(note,
              "kelmora: the password lock is off in a window the screen saver's host hands in; the host locks the "
              "screen.\n");
}

}  // namespace
