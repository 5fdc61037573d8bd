// The mouse as the program sees it: three globals that follow the pointer
// without being asked, and the driver services wrapped as functions.
#pragma once

#include <cstdint>

// A 16-bit mouse global. Every read first lets the host deliver pending
// events (host::poll), so the program's spinning loops
// `while (M_buttonstatus & 3) ;` see the handler's updates and, when
// nothing happens, sleep instead of burning a core.
class PolledWord {
 public:
  // What the global is: x and y read one after the other form one sample.
  enum class Kind { kX, kY, kButtons };
  explicit constexpr PolledWord(Kind kind) : kind_(kind) {}
  operator std::int16_t() const;
  PolledWord& operator=(int value) {
    value_ = static_cast<std::int16_t>(value);
    return *this;
  }
  // Store without polling (used by the event handler).
  void store(int value) { value_ = static_cast<std::int16_t>(value); }
  std::int16_t peek() const { return value_; }

 private:
  volatile std::int16_t value_ = 0;
  Kind kind_;
};

// Lets the host deliver pending input for a read that is not a pointer
// coordinate (keys); it ends any x/y sample.
void poll_input();

extern PolledWord M_xpos;
extern PolledWord M_ypos;
extern PolledWord M_buttonstatus;

// A tool starts where the press that started it was, even when the pointer
// moved on before the tool first read it (a quick stroke would otherwise
// lose its first segment): the next x/y sample gives the position of the
// latest press, held within the rectangle (the tool's limits), if that
// press reached the program within the last few reads and the button is
// still down. Moves since show from the sample after; a button change
// before that sample ends the replay.
void replay_press(int x1, int y1, int x2, int y2);

// The driver calls this with its registers: AX events, BX buttons, CX x, DX y.
void mousehandler(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx);
using MouseHandler = void (*)(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx);

int SetupMouse(int mask);  // 0, or 1 when there is no mouse
int Mreset();              // 0 (no driver) or the number of buttons
void Minsthandler(int mask, MouseHandler handler);
void Mshow();
void Mhide();
void Mpos();
void setmouselimit(int x1, int y1, int x2, int y2);
void resetmouselimit();
void graphicMouseCursor(signed char hotx, signed char hoty, const std::uint16_t* shape);

// The two pointer shapes (32 words: screen mask rows, then cursor mask rows).
extern const std::uint16_t arrow_shape[32];      // hot spot (2, 1)
extern const std::uint16_t crosshair_shape[32];  // hot spot (8, 7)
