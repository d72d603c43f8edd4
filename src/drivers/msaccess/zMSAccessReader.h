#pragma once
// MS Access files are read by a program of their own, varlo-access-reader,
// built from zMSAccessFile.cpp: libmdb trusts what it finds in a file, and a
// damaged file that crashes or hangs it must not take the user's unsaved
// work down with it. The reader is started without a shell, the file name
// passed as one argument, and its answer read back from a pipe
// (zMSAccessWire.h). A crash, a refusal, a damaged answer or no answer in
// time raises a message naming the file; the program goes on.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "drivers/msaccess/zMSAccessRecords.h"

extern const char* const kAccessReaderName;

// The reader beside the running program, else the one in the build's bin
// folder; raises when there is none.
std::filesystem::path AccessReaderProgram();
// Tests point the driver at a reader of their own (empty: look it up again)
// and shorten the time it is given.
void SetAccessReaderProgram(const std::filesystem::path& program);
void SetAccessReaderTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds AccessReaderTimeout();
// The time a file of this size needs at most: a few seconds, more for large
// files. A run of the reader is given this or AccessReaderTimeout, the
// shorter.
std::chrono::milliseconds AccessReaderBudget(std::uintmax_t fileBytes);

// The catalogue of the file, read by the reader. Every failure raises
// CannotOpenAccessText followed by the reason.
TAccessCatalogue ReadAccessCatalogueApart(const std::filesystem::path& file, std::string_view engineFileName);
// One SELECT, run by the reader; a statement the reader refuses raises its
// message.
TAccessSelectResult RunAccessSelectApart(const std::filesystem::path& file, std::string_view engineFileName,
                                         std::string_view statement);
