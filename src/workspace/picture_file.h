// The picture's file in the window title: the name of the depth map last
// loaded or saved, and a mark while the drawing area differs from what it
// was then ("Tessaro - HILLS.TGA *"; "Tessaro" for a fresh picture).
#pragma once

namespace tessaro {

// After a load or a save of `name` (a file name without its directory).
// `matches`: the drawing area is now that file's picture (false for a load
// into a box, which only adds to the picture).
void picturefile(const char* name, bool matches);

// Once a main-loop pass: brings the title up to date.
void showpicturetitle();

}  // namespace tessaro
