// SPDX-License-Identifier: MIT
// The few questions the editor's model asks the system about files and places: does a
// path exist, when was it last written, what is its absolute form, where the user's state
// lives. Kept here, on the standard library alone, so that the model has no other door to
// the system and another platform changes this one file.
#pragma once

#include <cstdint>
#include <string>

bool PathExists(const std::string& path);
// Nanoseconds of the file's last write on the file system's clock (whose epoch is its
// own, so only comparisons mean something); kNoFileTime when it is absent.
constexpr int64_t kNoFileTime = INT64_MIN;
int64_t FileWriteTime(const std::string& path);
// "2026-12-30 19:34:35" in local time, for the questions the editor asks.
std::string FileTimeText(const std::string& path);
std::string AbsolutePath(const std::string& path);
// The folder a level's destinations, sounds and texture pack are looked up in: the one
// that holds the level file, whatever the working folder is. Named "assets" when it is
// the working folder's own assets/ (so that paths read as they always did), else
// absolute ("C:/Users/me/Levels/assets", "/home/me/levels/assets").
std::string LevelFolderOf(const std::string& levelPath);
// The root of the level set whose levels lie in `folder`: its parent, absolute, when the
// folder is called assets (in any letter case), since the game looks its levels, sounds
// and pack up in assets/ under its working folder. Empty for a folder of another name.
std::string LevelSetRoot(const std::string& folder);
bool RemoveFile(const std::string& path);
// Makes the directory and its parents; true when it is there afterwards.
bool MakeDirectories(const std::string& path);
// $XDG_STATE_HOME, or ~/.local/state when it is unset or not absolute (on Windows
// %LOCALAPPDATA%). Empty when there is no home to put it in.
std::string StateDirectory();
// Where the editor keeps what it remembers between runs: STATE/taruk.
std::string EditorStateDirectory();
// Where the editor keeps what a user set (the panels' sizes): $XDG_CONFIG_HOME/taruk, or
// ~/.config/taruk (on Windows %APPDATA%/taruk); empty when there is no such place.
std::string EditorConfigDirectory();
