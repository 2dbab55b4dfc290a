// The program's C entry: takes the first argument and hands the run to the shell.
#include <cstdio>

#include "engine/engine.h"
#include "shell/shell.h"

static Engine g_engine;

int main(int argc, char** argv) {
    TakeFirstArgument(argc > 1 ? argv[1] : nullptr, g_engine.commandArgument);
    return Main(g_engine);
}
