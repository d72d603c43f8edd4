#include "generation/zDBRestructure.h"

// The engine's generation steps live beside the template filler; this unit
// holds the binding to a connection that every driver relies on.
