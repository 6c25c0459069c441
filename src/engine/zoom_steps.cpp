#include "engine/zoom_steps.h"

#include <cmath>

namespace {

struct Side {
    double low, high;
};

// One side of the window at fraction t of the way (t = k / (frames − 1)).
Side geometric_side(Side from, Side to, double t) {
    const double w0 = from.high - from.low, w1 = to.high - to.low;
    const double c0 = (from.low + from.high) / 2, c1 = (to.low + to.high) / 2;
    double width, centre;
    if (w0 != w1 && w0 / w1 > 0 && std::isfinite(w0 / w1)) {
        width = w0 * std::pow(w1 / w0, t);
        // The centre goes the share of its way that the width has gone: seen on the
        // screen the target point then drifts at an even pace while the zoom is steady.
        centre = c0 + (c1 - c0) * ((w0 - width) / (w0 - w1));
    } else {
        width = w0 + (w1 - w0) * t;
        centre = c0 + (c1 - c0) * t;
    }
    return {centre - width / 2, centre + width / 2};
}

}  // namespace

FrameView zoom_frame_view(const ZoomRun& run, int k) {
    FrameView view;
    view.window = run.start;
    view.event_horizon = run.horizon;
    for (int n = 0; n < k; ++n) view.event_horizon += run.horizon_step;

    if (run.rule == ZOOM_STEPS_GEOMETRIC) {
        const int last = run.frames - 1;
        if (k == 0) {
            // the start, also for a run of one frame
        } else if (k >= last) {
            view.window = run.destination;
        } else {
            const double t = static_cast<double>(k) / last;
            const Side x = geometric_side({run.start.xmin, run.start.xmax}, {run.destination.xmin, run.destination.xmax}, t);
            const Side y = geometric_side({run.start.ymin, run.start.ymax}, {run.destination.ymin, run.destination.ymax}, t);
            view.window = {x.low, x.high, y.low, y.high};
        }
        return view;
    }
    for (int n = 0; n < k; ++n) {
        view.window.xmin += run.step.xmin;
        view.window.xmax += run.step.xmax;
        view.window.ymin += run.step.ymin;
        view.window.ymax += run.step.ymax;
    }
    return view;
}
