#pragma once
// Whether a model is what the project reader makes of its own text: empty
// when saving it, reading the text back and saving again gives the same
// text, otherwise the first line that differs, both ways.
#include <string>

class TVELDataDictionary;

std::string UnsettledLine(const TVELDataDictionary& model);
