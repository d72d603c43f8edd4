#pragma once
// What the memory benchmarks read of the process.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

// Resident memory of the process in bytes, from /proc.
inline double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Bytes of the heap in use.
inline double HeapBytesInUse() { return static_cast<double>(mallinfo2().uordblks); }
