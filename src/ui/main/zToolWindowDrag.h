#pragma once
// What a drag out of the browsers carries: one private format holding the
// kind of the dragged thing and its identifier, so that a drop can find it
// again in the model instead of trusting a pointer.
#include <string>
#include <string_view>

class QMimeData;

inline constexpr const char* kObjectDragMimeType = "application/x-varlo-object";

// kind and identifier, separated by a tab.
QMimeData* NewObjectDragData(std::string_view kind, std::string_view identifier);
// False for data of any other format.
bool ReadObjectDragData(const QMimeData* data, std::string& kind, std::string& identifier);
