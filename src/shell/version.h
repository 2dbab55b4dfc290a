// SPDX-License-Identifier: MIT
// The version every program reports with --version: the build's project version.
#pragma once

const char* TarukVersion();
// Prints "PROGRAM VERSION" on standard output.
void PrintVersion(const char* program);
