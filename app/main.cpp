/*
 * Hands the command line to run() and returns its exit status.
 */
#include "app/runner.h"

int main(int argc, char** argv) { return gs::app::run(argc, argv); }
