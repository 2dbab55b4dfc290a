// SPDX-License-Identifier: MIT
// Text at the Windows seam: the program holds UTF-8, Windows takes and gives UTF-16.
// Also the program's own command line as UTF-8 arguments, and a system error's text.
#pragma once

#include <string>
#include <vector>

namespace win32_text {

// Ill-formed input (a lone surrogate, bytes that are not UTF-8) becomes U+FFFD, never
// a truncated or empty string.
std::string Utf8FromWide(const wchar_t* text);
std::wstring WideFromUtf8(const std::string& text);

// The arguments of the process's command line (GetCommandLineW, split as
// CommandLineToArgvW does), the program's name first.
std::vector<std::string> CommandLineArguments();

// The system's text for an error code (FormatMessageW), without its line break.
std::string SystemErrorText(unsigned long code);

} // namespace win32_text
