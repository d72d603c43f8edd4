#pragma once
// The diagram as a picture: written to an image file of the user's choice,
// or put on the clipboard as a bitmap. Both raise the user's message when
// there is nothing to draw.
class QWidget;
class TVELDiagram;

// "Export as image...": asks the options, the file and, for a bitmap format,
// the size (the used extent offered), writes the picture at 100 % and hands
// the file to the desktop. A cancelled dialog ends it without a file.
void ExportDiagramImage(TVELDiagram* diagram, QWidget* parent);
// "Copy as image": the selected shapes at 100 %, with shadows, on white, as
// a bitmap of their used extent on the clipboard.
void CopyDiagramImage(TVELDiagram* diagram);
