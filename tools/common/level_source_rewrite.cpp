// Rewriting a level source after an edit (see level_source_rewrite.h).
#include "common/level_source_rewrite.h"

#include "common/level_text.h"

std::string RewriteLevelSource(const std::string& original, const LevelDocument& edited) {
    // Until the span-keeping rewrite lands, every save prints the whole source afresh.
    (void)original;
    return PrintLevelText(edited);
}
