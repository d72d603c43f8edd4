#pragma once
// The graph layout bridge: the one library that links Graphviz. The program
// loads it by path for each layout run (so Graphviz is needed only when that
// layout is used) and looks the functions up by these names; ELF has no
// ordinals, so the names are the whole contract. Nothing else is exported.
#ifdef __cplusplus
extern "C" {
#endif

// Lays out the DOT text with the named Graphviz engine and renders it in the
// "plain" format into a new buffer stored through result; hand the buffer
// back through DeleteOutputGraph. Returns 0 when the graph was read, laid out
// and rendered without an error; otherwise a non-zero status, and result is
// left as it was.
int LayoutGraph(const char* engine, const char* dotText, char** result);
// Frees a buffer of LayoutGraph; a null buffer is allowed.
void DeleteOutputGraph(char* buffer);

#ifdef __cplusplus
}
#endif
