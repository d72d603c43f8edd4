#pragma once
// Fills the connection factory with every driver the program has. The
// program's start and the test programs call it once, before the first
// connection is made; calling it again registers the same drivers again.
void RegisterDBDrivers();
