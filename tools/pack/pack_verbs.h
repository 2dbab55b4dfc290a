// SPDX-License-Identifier: MIT
// The texture-pack verbs of taruk-pack. Each takes the arguments after its verb and
// returns the exit code: 0 done, 1 with the reason on standard error, 2 for an option
// the verb does not know (its usage then follows on standard error).
#pragma once

constexpr int kExitUnknownOption = 2;

// taruk-pack build OUT.bin IMAGE...
int RunBuild(int argc, char** argv);
// taruk-pack extract PACK.bin OUTDIR
int RunExtract(int argc, char** argv);
// taruk-pack generated OUTDIR
int RunGenerated(int argc, char** argv);
