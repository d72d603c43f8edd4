#pragma once

#include <functional>
#include <string>

class TVELDataDictionary;

// The model's DATADICT element, the bytes AppendXML gives, handed to drain in
// pieces of about a megabyte, each ending at an object's end; drain may take
// the piece's text away. Raises what drain raises.
void WriteModelXML(const TVELDataDictionary& model, const std::function<void(std::string&)>& drain);
