#include "engine/view_geometry.h"

#include "state/program_state.h"

namespace {

// The drawing size in pixels as the plane mapping sees it, not truncated.
double drawing_width() {
    const ProgramState& s = state();
    return s.scr_width / static_cast<double>(s.SCALE_FACTOR);
}
double drawing_height() {
    const ProgramState& s = state();
    return s.scr_height / static_cast<double>(s.SCALE_FACTOR);
}

}  // namespace

void calc_mouse_coords() {
    ProgramState& s = state();
    const double dx = s.fraxmax - s.fraxmin;
    const double dy = s.fraymax - s.fraymin;
    const double w = drawing_width(), h = drawing_height();
    s.mfraxmin = s.fraxmin + (s.mx * dx) / w;
    s.mfraxmax = s.fraxmin + ((s.mx + s.box_width) * dx) / w;
    s.mfraymax = s.fraymax - (s.my * dy) / h;
    s.mfraymin = s.fraymax - ((s.my + s.box_width) * dy) / h;
    s.mfraxdif = s.mfraxmax - s.mfraxmin;
    s.mfraydif = s.mfraymax - s.mfraymin;
}

void zoom() {
    ProgramState& s = state();
    s.iterations = ZOOM_ITERATIONS;
    const double dx = s.fraxmax - s.fraxmin;
    const double dy = s.fraymax - s.fraymin;
    const double w = drawing_width(), h = drawing_height();
    s.oldfraxmin = s.fraxmin;
    s.oldfraymin = s.fraymax;  // the old top edge: both new y edges hang from it
    s.fraxmin = s.oldfraxmin + (s.mx * dx) / w;
    s.fraxmax = s.oldfraxmin + ((s.mx + s.box_width) * dx) / w;
    s.fraymax = s.oldfraymin - (s.my * dy) / h;
    s.fraymin = s.oldfraymin - ((s.my + s.box_width) * dy) / h;
    s.fraxdif = s.fraxmax - s.fraxmin;
    s.fraydif = s.fraymax - s.fraymin;
    s.magnification = static_cast<float>(4.0 / ((s.fraxdif + s.fraydif) / 2) * 100);
}
