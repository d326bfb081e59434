#pragma once

// Makes the timeline dock's button pictures (":/icons/final/hires/timeline-*")
// available; the first call does it, later ones nothing. Any thread.
void register_timeline_dock_icons();
