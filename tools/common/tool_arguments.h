// SPDX-License-Identifier: MIT
// The tools' arguments and console on Windows: argv in UTF-8, taken from the wide command
// line (the C runtime's narrow argv has the ANSI code page's '?' for what it cannot
// show), and a console that shows the UTF-8 the tools write. Nothing changes on Linux.
#pragma once

// The first call of every tool's main.
void UseUtf8Arguments(int& argc, char**& argv);
