// The generated pictures of every texture slot and of the portal texture.
#pragma once

#include "world/texture_bank.h"

void GenerateTextures(TextureBank& bank);
void GenerateSpriteTextures(TextureBank& bank); // step 2 of GenerateTextures
