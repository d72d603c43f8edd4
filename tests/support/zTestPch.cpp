// Holds the precompiled headers every test program reuses.
