// SPDX-License-Identifier: MIT
// The Windows seam's text: UTF-8 paths turned into the UTF-16 the wide calls take (with
// assets\ found beside the program when the working directory has none), the system's
// own words for an error code, and the last file error kept for the caller's message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taruk_win32 {

// UTF-16 for a UTF-8 text. Bytes that are not UTF-8 (an old name kept in a level file)
// are read in the active code page instead, as the ANSI calls did.
std::wstring Wide(const char* utf8);
std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* wide);
std::string Utf8(const std::wstring& wide);

// The local path of an engine path: under the data directory when it starts in "assets\"
// and one is set, else as written (relative to the working directory).
std::wstring LocalPath(const char* enginePath);
// The same in UTF-8 with backslashes, the way a message shows it.
std::string LocalPathText(const char* enginePath);

// Where assets\ is read from when it is not the working directory ("" when it is).
void SetDataDirectory(const char* utf8Dir);
const char* DataDirectory();
// When the working directory has no assets\ but the folder of the .exe has, reads
// assets\... from there. True when it switched.
bool UseDataBesideProgramWhenNeeded();
std::wstring ProgramDirectory(); // the folder of the running .exe, "" if unknown

// "The system cannot find the path specified" for 3: FormatMessageW's text in UTF-8,
// without its line break and full stop; "error N" only when the system has no text.
std::string SystemText(uint32_t code);

// The file layer keeps the code of its last failing call here; FileErrorText shows it.
void NoteFileError(uint32_t code);
uint32_t LastFileError();

} // namespace taruk_win32

// The viewer's window backend spells the same conversions in its own words; they are
// the ones above.
namespace win32_text {

inline std::string Utf8FromWide(const wchar_t* text) {
    return text != nullptr ? taruk_win32::Utf8(text) : std::string();
}
inline std::wstring WideFromUtf8(const std::string& text) {
    return taruk_win32::Wide(text);
}
inline std::string SystemErrorText(unsigned long code) {
    return taruk_win32::SystemText(static_cast<uint32_t>(code));
}

// The arguments of the process's command line (GetCommandLineW, split as
// CommandLineToArgvW does), the program's name first.
std::vector<std::string> CommandLineArguments();

} // namespace win32_text
