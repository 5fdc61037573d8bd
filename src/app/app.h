// Start-up, command line, main loop, title and exit texts.
#pragma once

namespace tessaro {

int tessaro_main(int argc, char** argv);
void title();
void exittxt();
extern const char* const ver;

}  // namespace tessaro
