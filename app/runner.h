#pragma once
// The garrison command line: parses flags and runs the game in a window or headless.
namespace gs::app {
int run(int argc, char** argv);
}
