// Input text as the tools show it in messages: the program's own helper (control bytes,
// C1 controls and bytes that are not UTF-8 become \xHH), under the tools' short names.
#pragma once

#include "platform/shared/printable.h"

using taruk_platform::Printable;
using taruk_platform::PrintableWord;
