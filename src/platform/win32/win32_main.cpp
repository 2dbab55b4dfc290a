// The program's Windows entry: the first argument from the raw command line, then the
// shell's run, and the process ends with its exit code.
#include <windows.h>

#include "engine/engine.h"
#include "platform/win32/win32_text.h"
#include "shell/shell.h"

static Engine g_engine;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ParseCommandLine(GetCommandLineA(), g_engine.commandArgument);
    taruk_win32::UseDataBesideProgramWhenNeeded(); // started from a shortcut or elsewhere
    ExitProcess(static_cast<UINT>(Main(g_engine)));
}
