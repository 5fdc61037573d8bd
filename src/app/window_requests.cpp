#include "app/window_requests.h"

#include "dialogs/depth_dialogs.h"
#include "host/window_requests.h"
#include "workspace/palette.h"
#include "workspace/picture_file.h"

namespace tessaro {

namespace {

// Up (a notch away from the user) is the next lower level, as the Up key;
// levels wrap within 0..15.
std::int16_t turned(std::int16_t level, int notches) {
  return static_cast<std::int16_t>(((level - notches) % 16 + 16) % 16);
}

}  // namespace

void windowrequests(std::int16_t& foreground, std::int16_t& background) {
  host::WindowRequest r;
  while (host::take_window_request(r)) {
    if (r.kind == host::WindowRequest::Kind::kWheel) {
      (r.ctrl ? background : foreground) = turned(r.ctrl ? background : foreground, r.notches);
      setcolors(foreground, background);
    } else {
      loaddropped(r.path);
      break;  // what came while loading waits for the next pass
    }
  }
  showpicturetitle();
}

}  // namespace tessaro
