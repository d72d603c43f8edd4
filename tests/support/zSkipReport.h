#pragma once
// Names every case that skipped itself, with its reason, at the end of a
// test program's run: brief output (how whole programs run in CI) gives only
// their count, and CTest shows no output of a program that passed.
void InstallSkipReport();
