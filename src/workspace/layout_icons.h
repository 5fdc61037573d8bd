// The pictures on the toolbar icons' faces.
#pragma once

namespace tessaro {

// Draws the pictures of tools 1 to 14 onto their faces. Leaves the text
// style at font 2, size 7 and the colour at 15.
void drawiconpictures();

}  // namespace tessaro
