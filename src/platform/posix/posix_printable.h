// Text from outside (file names, level sources, key scripts, pack contents) as it may be
// shown in a message: bytes a terminal would act on (control bytes, line breaks, DEL,
// the C1 controls) and bytes that are not UTF-8 are written as \xHH, so quoting input can
// never move the cursor, retitle the window or fake another line. Printable UTF-8
// (accented names, Cyrillic) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace taruk_posix {
std::string Printable(std::string_view text);
} // namespace taruk_posix
