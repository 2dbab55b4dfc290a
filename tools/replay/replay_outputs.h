// SPDX-License-Identifier: MIT
// What taruk-replay writes (the trace, the dumped frames and their folder) checked
// against what it reads (the level, the key script, the texture pack) before any of it
// is opened for writing.
#pragma once

#include <string>

#include "replay/replay_args.h"

// False with the reason ("the output 'OUT' is the input 'IN'") when an output of the
// run would take the place of one of its inputs.
bool ReplayOutputsSpareInputs(const ReplayOptions& options, std::string& error);
