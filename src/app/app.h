// Start-up, command line, main loop, title and exit texts.
#pragma once

namespace tessaro {

int tessaro_main(int argc, char** argv);
void title();
void exittxt();
extern const char* const ver;

// Reads the switches /calcend and /rdsperc= into `calcend` and `rdsperc`.
// Returns 0 when the command line is good, 1 when the usage text must be
// shown and the program end.
int readcmdline(int argc, char** argv);
void printusage();

// The start value of `fname`: a backslash, the current directory as the
// host gives it (nullptr when the query failed), a backslash and NONAME;
// just NONAME (the current directory) when that would not fit.
void setstartname(const char* directory);

// The event loop; returns when `quit` is set.
void mainloop();

// The program's name as the title shows it and the two credit texts.
extern char titletext[];
extern const char* const credit_line;

}  // namespace tessaro
