// SPDX-License-Identifier: MIT
// Shared-memory blocks left behind by a client of the preview link that was killed before
// it could remove the name (before the program had attached). Each client names its
// blocks PREFIX<pid>-<anything>; at start it removes those whose creating process is gone.
#pragma once

#include <string>

// Removes this user's objects named PREFIX<pid>-... whose process <pid> no longer
// exists. Returns how many were removed. PREFIX carries no leading '/'.
int RemoveStaleBlocks(const std::string& prefix);
