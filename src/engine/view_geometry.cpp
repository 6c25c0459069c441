#include "engine/view_geometry.h"

#include "engine/deep_view.h"
#include "engine/plane_mapping.h"
#include "state/program_state.h"

// The box's edges are the plane points of its pixel edges, mapped as the screen renderer
// maps the picture under it; the box is square in pixels (box_width both ways).
void calc_mouse_coords() {
    ProgramState& s = state();
    const PlaneMapping plane = screen_mapping(s);
    s.mfraxmin = plane.re(s.mx);
    s.mfraxmax = plane.re(s.mx + s.box_width);
    s.mfraymax = plane.im(s.my);
    s.mfraymin = plane.im(s.my + s.box_width);
}

void zoom() {
    ProgramState& s = state();
    s.iterations = ZOOM_ITERATIONS;
    const std::optional<DeepView> deep = deep_view_to_follow();
    const PlaneMapping plane = screen_mapping(s);  // the old window: every new edge hangs from it
    s.fraxmin = plane.re(s.mx);
    s.fraxmax = plane.re(s.mx + s.box_width);
    s.fraymax = plane.im(s.my);
    s.fraymin = plane.im(s.my + s.box_width);
    s.fraxdif = s.fraxmax - s.fraxmin;
    s.fraydif = s.fraymax - s.fraymin;
    // A deep view moves the same way in high precision (its edges, once doubles no longer
    // tell its pixels apart, rounded from it).
    if (deep) {
        deep_view_moved(*deep, s.mx, s.my, s.mx + s.box_width, s.my + s.box_width, plane.width, plane.height);
        s.fraxdif = s.fraxmax - s.fraxmin;
        s.fraydif = s.fraymax - s.fraymin;
    }
    s.magnification = static_cast<float>(4.0 / ((s.fraxdif + s.fraydif) / 2) * 100);
}
