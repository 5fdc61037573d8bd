// Undo and redo on the main screen: the picture's history is brought up to
// date at the start of every pass of the main loop, so each command that
// changed the drawing area (a tool, a paste or cut, CLEAR IMAGE, LOAD
// IMAGE) is one step; OKAY and the saves leave the area as it was and make
// none.
#pragma once

namespace tessaro {

// Ctrl+Z and Ctrl+Y as the keyboard gives them (Ctrl+Shift+Z is Ctrl+Z
// with Shift held). Nothing else in the main loop takes these codes.
inline constexpr int kKeyUndo = 26;
inline constexpr int kKeyRedo = 25;

// At the start of each main-loop pass: records what the last command
// changed; the status text of an undo goes at the next key or press.
void undo_track();

// Steps the picture back (or forth) and says so on the status line.
void undo_step(bool redo);

}  // namespace tessaro
