#include "engine/deep_view.h"

#include <cmath>
#include <cstdio>
#include <optional>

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
    std::optional<BigReal> file_centre_x, file_centre_y;
    std::optional<double> file_view_width, file_view_height;
    std::optional<BigReal> dest_centre_x, dest_centre_y;
    std::optional<double> dest_view_width;
    std::optional<DeepView> destination;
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

const DeepView* deep_view_beyond_doubles() {
    const ProgramState& s = state();
    const DeepView* view = deep_precision_asked() ? current_deep_view() : nullptr;
    return view && deep_view_is_deep(*view, s.scr_width, s.scr_height) ? view : nullptr;
}

namespace {

// The window between these edges as a view: the midpoints are exact in a few more bits
// than the doubles have, then kept in as many as the view needs.
DeepView view_of_edges(double xmin, double xmax, double ymin, double ymax) {
    const ProgramState& s = state();
    DeepView view;
    view.centre_x = BigReal(xmin, 1100);
    view.centre_x.add(xmax, 1100);
    mpfr_div_2ui(view.centre_x.get(), view.centre_x.get(), 1, MPFR_RNDN);
    view.centre_y = BigReal(ymin, 1100);
    view.centre_y.add(ymax, 1100);
    mpfr_div_2ui(view.centre_y.get(), view.centre_y.get(), 1, MPFR_RNDN);
    view.width = xmax - xmin;
    view.height = ymax - ymin;
    const long bits = deep_bits(centre_size(view), deep_pixel_spacing(view, s.scr_width, s.scr_height));
    BigReal x(0.0, bits), y(0.0, bits);
    mpfr_set(x.get(), view.centre_x.get(), MPFR_RNDN);
    mpfr_set(y.get(), view.centre_y.get(), MPFR_RNDN);
    view.centre_x = x;
    view.centre_y = y;
    return view;
}

}  // namespace

DeepView deep_view_of_state() {
    if (const DeepView* view = current_deep_view()) return *view;
    const ProgramState& s = state();
    return view_of_edges(s.fraxmin, s.fraxmax, s.fraymin, s.fraymax);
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
    d.file_centre_x = d.file_centre_y = d.dest_centre_x = d.dest_centre_y = std::nullopt;
    d.file_view_width = d.file_view_height = d.dest_view_width = std::nullopt;
    d.destination = std::nullopt;
    d.have_view = false;  // a new file's window is its own
}

void deep_file_centre_x(const BigReal& x) { deep().file_centre_x = x; }
void deep_file_centre_y(const BigReal& y) { deep().file_centre_y = y; }
void deep_file_width(double width) { deep().file_view_width = width; }
void deep_file_height(double height) { deep().file_view_height = height; }
void deep_file_destination_x(const BigReal& x) { deep().dest_centre_x = x; }
void deep_file_destination_y(const BigReal& y) { deep().dest_centre_y = y; }
void deep_file_destination_width(double width) { deep().dest_view_width = width; }

namespace {

// The destination edges as a view.
DeepView destination_of_edges() {
    const ProgramState& s = state();
    return view_of_edges(s.fraxmin_d, s.fraxmax_d, s.fraymin_d, s.fraymax_d);
}

// The file's destination commands: the destination view, and its edges in the state.
bool finish_destination() {
    DeepState& d = deep();
    ProgramState& s = state();
    if (!d.dest_centre_x && !d.dest_centre_y && !d.dest_view_width) return true;
    DeepView to = destination_of_edges();
    if (d.dest_centre_x) to.centre_x = *d.dest_centre_x;
    if (d.dest_centre_y) to.centre_y = *d.dest_centre_y;
    if (d.dest_view_width) {
        // The start's shape, so that the picture keeps it all the way.
        const DeepView from = deep_view_of_state();
        to.width = *d.dest_view_width;
        to.height = from.width != 0 ? *d.dest_view_width * from.height / from.width : *d.dest_view_width;
    }
    if (deep_pixel_spacing(to, s.scr_width, s.scr_height) < DEEPEST_SPACING) {
        con_printf("The view is too deep: its pixels would lie closer than %g apart.\n", DEEPEST_SPACING);
        return false;
    }
    s.fraxmin_d = edge(to.centre_x, -to.width / 2);
    s.fraxmax_d = edge(to.centre_x, to.width / 2);
    s.fraymin_d = edge(to.centre_y, -to.height / 2);
    s.fraymax_d = edge(to.centre_y, to.height / 2);
    d.destination = to;
    return true;
}

}  // namespace

DeepView deep_file_destination() {
    const DeepState& d = deep();
    return d.destination ? *d.destination : destination_of_edges();
}

bool deep_file_finish() {
    DeepState& d = deep();
    const ProgramState& s = state();
    if (!d.file_centre_x && !d.file_centre_y && !d.file_view_width && !d.file_view_height) return finish_destination();
    DeepView view = deep_view_of_state();
    if (d.file_centre_x) view.centre_x = *d.file_centre_x;
    if (d.file_centre_y) view.centre_y = *d.file_centre_y;
    if (d.file_view_width) {
        view.width = *d.file_view_width;
        view.height = s.scr_width > 0 ? *d.file_view_width * s.scr_height / s.scr_width : *d.file_view_width;
    }
    if (d.file_view_height) view.height = *d.file_view_height;
    if (deep_pixel_spacing(view, s.scr_width, s.scr_height) < DEEPEST_SPACING) {
        con_printf("The view is too deep: its pixels would lie closer than %g apart.\n", DEEPEST_SPACING);
        return false;
    }
    set_deep_view(view, false);
    return finish_destination();
}

std::string deep_coordinate(const BigReal& value, const DeepView& view, int scr_width, size_t longest) {
    const double spacing = std::fabs(view.width) / (scr_width > 0 ? scr_width : 1);
    const double size = std::fmax(std::fabs(value.to_double()), spacing);
    int digits = static_cast<int>(std::ceil(std::log10(size / spacing))) + 3;
    if (digits < 17) digits = 17;
    std::string text = value.decimal(digits);
    // Fewer digits where the line has no room for them all.
    while (text.size() > longest && digits > 17) text = value.decimal(--digits);
    return text;
}

std::string deep_width_text(const DeepView& view) {
    const double magnification = std::fabs(view.width) > 0 ? 4.0 / std::fabs(view.width) : 1.0;
    char text[80];
    std::snprintf(text, sizeof text, "width %.3g (magnification 10^%d)", view.width,
                  static_cast<int>(std::floor(std::log10(magnification))));
    return text;
}

std::optional<DeepView> deep_view_to_follow() {
    if (!deep_precision_asked()) return std::nullopt;
    return deep_view_of_state();
}

void deep_view_moved(const DeepView& from, double x0, double y0, double x1, double y1, double plane_width,
                     double plane_height) {
    DeepView to = from;
    const double sx = from.width / plane_width, sy = from.height / plane_height;
    to.width = (x1 - x0) * sx;
    to.height = (y1 - y0) * sy;
    const ProgramState& s = state();
    const long bits = deep_bits(centre_size(from), deep_pixel_spacing(to, s.scr_width, s.scr_height));
    to.centre_x.add(((x0 + x1) / 2 - plane_width / 2) * sx, bits);
    to.centre_y.add((plane_height / 2 - (y0 + y1) / 2) * sy, bits);
    // Past the deepest the deep path draws, the window stays as it was.
    if (deep_pixel_spacing(to, s.scr_width, s.scr_height) < DEEPEST_SPACING) to = from;
    set_deep_view(to, true);
}

void deep_view_reset() {
    DeepState& d = deep();
    d = DeepState{};
}
