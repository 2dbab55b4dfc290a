// SPDX-License-Identifier: MIT
// What taruk-preview sends: a level's tiles, colours and sprites, optional textures
// from a texture pack, an optional caption and fade, and the camera poses, written
// into the request fields of a preview block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/world_state.h"

struct CameraPose {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t angle = 0; // sent as given; the program keeps its low 9 bits
};

struct PreviewScene {
    Level level;                    // tiles, colours and sprites as the engine's loader left them
    CameraPose startPose;           // the level's own start pose
    std::vector<uint32_t> textures; // all 16 slots when a pack was given, else empty
    bool overlay = false;
    std::string caption; // bytes in the font's code page, at most 95
    uint32_t fade = 0;
};

// Loads a level file with the engine's own loader (the built-in level for an empty
// path). On failure returns false with the reason in `error`.
bool LoadSceneLevel(const std::string& path, PreviewScene& scene, std::string& error);

// Reads a texture pack (TKTX, version 1, 1..16 slots, exact size) over the generated
// textures: the pack's slots replace the first ones, the rest stay generated.
bool LoadSceneTextures(const std::string& path, PreviewScene& scene, std::string& error);

// Turns command-line caption text into the font's single-byte code page (1251) with the
// conversion level sources use: UTF-8 is converted, "\n" becomes a line break and "\\"
// a backslash; text that is not UTF-8 is taken byte for byte. Fails for a character code
// page 1251 lacks or a text too long; a character the font draws as its placeholder
// adds a warning.
bool ConvertCaption(const std::string& text, std::string& out, std::string& error,
                    std::vector<std::string>& warnings);

// Every request field but the camera, and the textures with a new revision when the
// scene has them (otherwise the revision that keeps the program's own textures).
void WriteSceneFields(const PreviewScene& scene, uint8_t* block);
void WriteCameraPose(const CameraPose& pose, uint8_t* block);
