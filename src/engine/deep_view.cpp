#include "engine/deep_view.h"

#include <cmath>
#include <cstdio>

#include "platform/console.h"
#include "state/program_state.h"

namespace {

struct Edges {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool operator==(const Edges&) const = default;
};

Edges state_edges() {
    const ProgramState& s = state();
    return Edges{s.fraxmin, s.fraxmax, s.fraymin, s.fraymax};
}

struct DeepState {
    bool everywhere = false;  // --deep
    bool file_deep = false;   // precision: deep
    bool have_view = false;
    DeepView view;
    Edges edges;  // the state's window the view stands for
    // What the file being read gave.
    bool file_x = false, file_y = false, file_width = false;
    BigReal file_centre_x, file_centre_y;
    double file_view_width = 0;
};

DeepState& deep() {
    static DeepState d;
    return d;
}

double centre_size(const DeepView& view) {
    return std::fmax(std::fabs(view.centre_x.to_double()), std::fabs(view.centre_y.to_double()));
}

// An edge of the view, centre ± half the extent, rounded once to a double.
double edge(const BigReal& centre, double half) {
    BigReal e = centre;
    e.add(half, centre.bits());
    return e.to_double();
}

}  // namespace

void set_deep_everywhere(bool on) { deep().everywhere = on; }
void set_file_precision_deep(bool on) { deep().file_deep = on; }
bool deep_precision_asked() { return deep().everywhere || deep().file_deep; }

double deep_pixel_spacing(const DeepView& view, int scr_width, int scr_height) {
    const double sx = scr_width > 0 ? view.width / scr_width : view.width;
    const double sy = scr_height > 0 ? view.height / scr_height : view.height;
    return std::fmin(std::fabs(sx), std::fabs(sy));
}

bool deep_view_is_deep(const DeepView& view, int scr_width, int scr_height) {
    return deep_pixel_spacing(view, scr_width, scr_height) < DEEP_SPACING * centre_size(view);
}

const DeepView* current_deep_view() {
    const DeepState& d = deep();
    return d.have_view && d.edges == state_edges() ? &d.view : nullptr;
}

DeepView deep_view_of_state() {
    if (const DeepView* view = current_deep_view()) return *view;
    const ProgramState& s = state();
    DeepView view;
    // The midpoint of two doubles is exact in a few more bits than theirs.
    view.centre_x = BigReal(s.fraxmin, 1100);
    view.centre_x.add(s.fraxmax, 1100);
    mpfr_div_2ui(view.centre_x.get(), view.centre_x.get(), 1, MPFR_RNDN);
    view.centre_y = BigReal(s.fraymin, 1100);
    view.centre_y.add(s.fraymax, 1100);
    mpfr_div_2ui(view.centre_y.get(), view.centre_y.get(), 1, MPFR_RNDN);
    view.width = s.fraxmax - s.fraxmin;
    view.height = s.fraymax - s.fraymin;
    // Then only as many bits as the view needs.
    const long bits = deep_bits(centre_size(view), deep_pixel_spacing(view, s.scr_width, s.scr_height));
    BigReal x(0.0, bits), y(0.0, bits);
    mpfr_set(x.get(), view.centre_x.get(), MPFR_RNDN);
    mpfr_set(y.get(), view.centre_y.get(), MPFR_RNDN);
    view.centre_x = x;
    view.centre_y = y;
    return view;
}

void set_deep_view(const DeepView& view, bool keep_edges) {
    DeepState& d = deep();
    ProgramState& s = state();
    d.view = view;
    const long bits = deep_bits(centre_size(view), deep_pixel_spacing(view, s.scr_width, s.scr_height));
    d.view.centre_x.widen(bits);
    d.view.centre_y.widen(bits);
    if (!keep_edges || deep_view_is_deep(view, s.scr_width, s.scr_height)) {
        s.fraxmin = edge(view.centre_x, -view.width / 2);
        s.fraxmax = edge(view.centre_x, view.width / 2);
        s.fraymin = edge(view.centre_y, -view.height / 2);
        s.fraymax = edge(view.centre_y, view.height / 2);
    }
    d.edges = state_edges();
    d.have_view = true;
}

void clear_deep_view() { deep().have_view = false; }

void deep_file_begin() {
    DeepState& d = deep();
    d.file_deep = false;
    d.file_x = d.file_y = d.file_width = false;
    d.have_view = false;  // a new file's window is its own
}

void deep_file_centre_x(const BigReal& x) {
    deep().file_centre_x = x;
    deep().file_x = true;
}

void deep_file_centre_y(const BigReal& y) {
    deep().file_centre_y = y;
    deep().file_y = true;
}

void deep_file_width(double width) {
    deep().file_view_width = width;
    deep().file_width = true;
}

bool deep_file_finish() {
    DeepState& d = deep();
    const ProgramState& s = state();
    if (!d.file_x && !d.file_y && !d.file_width) return true;
    DeepView view = deep_view_of_state();
    if (d.file_x) view.centre_x = d.file_centre_x;
    if (d.file_y) view.centre_y = d.file_centre_y;
    if (d.file_width) {
        view.width = d.file_view_width;
        view.height = s.scr_width > 0 ? d.file_view_width * s.scr_height / s.scr_width : d.file_view_width;
    }
    if (deep_pixel_spacing(view, s.scr_width, s.scr_height) < DEEPEST_SPACING) {
        con_printf("The view is too deep: its pixels would lie closer than %g apart.\n", DEEPEST_SPACING);
        return false;
    }
    set_deep_view(view, false);
    return true;
}

std::string deep_view_text(const DeepView& view) {
    // Digits enough to place the centre to a hundredth of a pixel of a wide picture.
    const double spacing = std::fabs(view.width) / 4096;
    const double size = std::fmax(centre_size(view), 1e-300);
    int digits = static_cast<int>(std::ceil(std::log10(size / spacing))) + 3;
    if (digits < 17) digits = 17;
    const double magnification = std::fabs(view.width) > 0 ? 4.0 / std::fabs(view.width) : 0;
    char text[64];
    std::snprintf(text, sizeof text, " width %.3g (magnification 1e%d)", view.width,
                  magnification > 0 ? static_cast<int>(std::floor(std::log10(magnification))) : 0);
    return "centre " + view.centre_x.decimal(digits) + ", " + view.centre_y.decimal(digits) + text;
}

void deep_view_reset() {
    DeepState& d = deep();
    d = DeepState{};
}
