#pragma once

class TimelineDock;

// The timeline's keyboard actions ("add_keyframe", "remove", "prev_keyframe",
// "next_keyframe", "prev_frame", "next_frame", "play_anim" and
// "menuTools_canvas") in the keyboard action manager's table under
// "Timeline". They have no keys of their own: the user's set binds them.
// Each acts on the dock; a dock that is gone leaves them doing nothing.
// GUI thread.
void add_timeline_keyboard_actions(TimelineDock* dock);
