#pragma once
// Layouts kept as files may take in parts shared with other layouts. The
// loader resolves them into the one plain layout the engine reads and a
// tenant stores, so nothing downstream knows about the sharing.
//
//   <include file="shared/Seitenzahl.xml" w="170"/>
//       stands for the named file: its root element, or the children of a
//       <fragment> root. The other attributes are the file's parameters.
//   <param name="w" default="180"/>
//       a direct child of an included file's root declares a parameter;
//       one without a default must be given.
//   ${w}
//       in attribute values and texts: the parameter's value.
//   if="preise" / unless="preise"
//       on an element: kept only when the parameter is "true" / "false".
//
// File names are relative to the folder of all layout files.

#include <functional>
#include <optional>
#include <string>

namespace kelmoria::report {

// The content of a layout file; nullopt when there is none.
using TLayoutFileReader = std::function<std::optional<std::string>(const std::string& file)>;

// The resolved layout as XML. Throws EReportError naming the file: a
// missing file, broken XML, an unknown or missing parameter, a parameter
// used as a switch that is neither "true" nor "false", a file that takes
// in itself.
std::string ResolveLayoutFile(const std::string& file, const TLayoutFileReader& read);

}  // namespace kelmoria::report
