#pragma once
// The sample project the first start opens: a small online shop on SQLite,
// built by the program's own script import, laid out and saved by the
// project writer. The shipped "sample models/online-shop.vlz" is its output.
#include <filesystem>

// Builds the sample and saves it under the file name. The target definitions
// are read from the data root's definitions folder.
void BuildSampleProject(const std::filesystem::path& fileName);
