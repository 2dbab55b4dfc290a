// SPDX-License-Identifier: MIT
// The names the tools' writers give the temporary file beside a target before it takes
// the target's place: NAME.<pid>.<n>.tmp, or .taruk-<pid>.<n>.tmp where NAME would make
// the path too long (POSIX only). Read back, they tell whose file a leftover is, so that
// a later write can remove what a killed writer left.
#pragma once

#include <string>

// The writer's process id and the name of the file it was for ("" for the short hidden
// names, which may be anyone's); false for a name no writer gives.
bool ParseTemporaryName(const std::string& entry, long& pid, std::string& forName);
