#include "app/runner.h"

namespace gs::app {
int run(int, char**) { return 0; }
}  // namespace gs::app
