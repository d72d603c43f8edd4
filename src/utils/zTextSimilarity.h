#pragma once
// How alike two texts are, and the undoing of the program's character
// substitution.
#include <string>
#include <string_view>

// 0..100: equal characters found in order within a window, per the longer text.
int TextSimilarityPercent(std::string_view a, std::string_view b);
// Undoes the program's fixed character substitution. This hides a text from a
// casual glance and nothing more: no secret is ever kept through it (passwords
// go to the system keychain or are not kept).
std::string UnscrambleText(std::string_view text);
