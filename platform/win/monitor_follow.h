// Frames when the monitors change under them (monitor_follow.cpp).
#pragma once

namespace pm {

// After the monitors changed: every shown frame they no longer show whole
// goes onto the nearest one.
void bring_frames_onto_monitors();

}  // namespace pm
