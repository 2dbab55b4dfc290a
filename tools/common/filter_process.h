// SPDX-License-Identifier: MIT
// Runs another program as a filter: the input on its standard input, its standard output
// collected, its standard error left to the user. No shell is involved: the arguments go
// to the program as they are, so no name in them can turn into a command.
#pragma once

#include <string>
#include <vector>

enum class FilterResult {
    Ok,
    NotFound, // the program is not installed (not on PATH)
    Failed,   // it could not be run, or it ended with a failure (`error` says how)
};

// `args[0]` is the program, looked up on PATH. On Windows no program is run yet: the
// result is Failed, with `error` saying so (read after the command's name).
FilterResult RunFilter(const std::vector<std::string>& args, const std::string& input,
                       std::string& output, std::string& error);
