#pragma once
// Text measuring and drawing need a running application for the font
// database. Tests that paint call this first; the application lives until the
// test program ends. The platform is offscreen unless the caller chose one.
void EnsureGuiApplication();
