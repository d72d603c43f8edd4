#pragma once
// The texts the comparison results window hands on: copied detail lines and
// the heading lines of the exported page.
#include <string>
#include <string_view>
#include <vector>

// The lines joined by line breaks, without "<BOLD>" and "</BOLD>" in any case.
std::string DifferencesCopyText(const std::vector<std::string>& lines);
// The page's line under its title; the names are user text, so escaped.
std::string DifferencesTextAfterTitle(std::string_view source, std::string_view destination, std::string_view date);
