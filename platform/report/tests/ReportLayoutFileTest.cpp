// Layout files that take in shared parts: what the loader makes of
// includes, parameters and switches, compared with the same layout
// written out flat; and the failures, each naming the file at fault.
#include <gtest/gtest.h>

#include <map>

#include "ReportLayoutFile.h"
#include "ReportTemplate.h"

using namespace kelmoria::report;

namespace {

using TFiles = std::map<std::string, std::string>;

// Runs the resolver on files held in memory. A name missing from the map gives nullopt, which
// stands for a file that does not exist. The found text is wrapped in an optional by hand because
// nullopt and a plain string have no common type for the conditional.
std::string Resolve(const TFiles& files, const std::string& file) {
  return ResolveLayoutFile(file, [&](const std::string& f) -> std::optional<std::string> {
    auto it = files.find(f);
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
}

// A shared part used by several cases. Both parameters have defaults, so a case can give one and
// leave the other: with w="170" alone, both elements become 170 wide and the computed one keeps
// h="5". The line's h="0" is fixed and follows no parameter.
const char* const Footer = R"(<fragment>
  <param name="w" default="180"/>
  <param name="h" default="5"/>
  <line name="Fusslinie" w="${w}" h="0"/>
  <computed name="Seitenzahl" w="${w}" h="${h}">"Seite " + Page + " von " + Pages</computed>
</fragment>)";

}  // namespace

// In the nested case, breite="165" goes to Band.xml, which hands it on as w, so the footer's
// elements come out 165 wide with the default height 5. In the last case Fehlt.xml is not in the
// map: with preise true, the include marked unless="preise" must be dropped before its file is
// asked for, or resolving would fail.
TEST(ReportLayoutFile, IncludesParametersAndSwitchesResolveToTheFlatLayout) {
  struct Case {
    const char* what;
    TFiles files;  // "top.xml" is resolved
    // The expected result written by hand. It is resolved as the sole file of its own map, so it
    // must not include anything.
    const char* flat;
  } cases[] = {
      {"a fragment's defaults, and a given value in attributes and text",
       {{"top.xml", R"(<kelmoria-report version="1" name="L"><band type="pagefooter" height="8">
            <include file="shared/Fuss.xml" w="170"/></band></kelmoria-report>)"},
        {"shared/Fuss.xml", Footer}},
       R"(<kelmoria-report version="1" name="L"><band type="pagefooter" height="8">
            <line name="Fusslinie" w="170" h="0"/>
            <computed name="Seitenzahl" w="170" h="5">"Seite " + Page + " von " + Pages</computed>
          </band></kelmoria-report>)"},
      {"a parameter handed on to a nested include; a dollar without brace stays",
       {{"top.xml", R"(<kelmoria-report version="1" name="L"><include file="Band.xml" breite="165"/></kelmoria-report>)"},
        {"Band.xml", R"(<fragment><param name="breite"/><band type="pagefooter" height="8">
            <text name="Waehrung">in $</text><include file="shared/Fuss.xml" w="${breite}"/></band></fragment>)"},
        {"shared/Fuss.xml", Footer}},
       R"(<kelmoria-report version="1" name="L"><band type="pagefooter" height="8"><text name="Waehrung">in $</text>
            <line name="Fusslinie" w="165" h="0"/>
            <computed name="Seitenzahl" w="165" h="5">"Seite " + Page + " von " + Pages</computed>
          </band></kelmoria-report>)"},
      {"a whole layout in place of the file's root, its name and switch given",
       {{"top.xml", R"(<include file="Dokument.xml" name="Lieferschein" preise="false"/>)"},
        {"Dokument.xml", R"(<kelmoria-report version="1" name="${name}"><param name="name"/>
            <param name="preise" default="true"/><sum if="preise" name="S" field="Betrag"/>
            <band type="detail" height="5"><field name="Menge" field="Menge"/>
              <field if="preise" name="Preis" field="Preis"/></band>
            <band type="summary" height="2" if="preise"><text name="Netto">Summe netto</text></band>
            <band type="summary" height="4" unless="preise"><text name="Ende">Ende</text></band>
          </kelmoria-report>)"}},
       R"(<kelmoria-report version="1" name="Lieferschein"><band type="detail" height="5">
            <field name="Menge" field="Menge"/></band>
            <band type="summary" height="4"><text name="Ende">Ende</text></band></kelmoria-report>)"},
      {"a switched-on part and a switched include",
       {{"top.xml", R"(<include file="Dokument.xml"/>)"},
        {"Dokument.xml", R"(<kelmoria-report version="1" name="D"><param name="preise" default="true"/>
            <band type="detail" height="5"><field if="preise" name="Preis" field="Preis"/></band>
            <band type="pagefooter" height="8"><include unless="preise" file="Fehlt.xml"/>
              <include if="preise" file="shared/Fuss.xml" h="4.5"/></band>
          </kelmoria-report>)"},
        {"shared/Fuss.xml", Footer}},
       R"(<kelmoria-report version="1" name="D"><band type="detail" height="5"><field name="Preis" field="Preis"/></band>
            <band type="pagefooter" height="8"><line name="Fusslinie" w="180" h="0"/>
            <computed name="Seitenzahl" w="180" h="4.5">"Seite " + Page + " von " + Pages</computed></band>
          </kelmoria-report>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string resolved = Resolve(c.files, "top.xml");
    // The flat text goes through the resolver too. Its line breaks and indentation differ from
    // those of the parts, so the strings can match only when both are written out in the same
    // form.
    EXPECT_EQ(resolved, Resolve({{"flat.xml", c.flat}}, "flat.xml"));
    // Searches the whole output, not just tags, so that no declaration is left over. A new case
    // must therefore not use the word "param" in a name or a text that stays in the result.
    EXPECT_EQ(resolved.find("param"), std::string::npos) << resolved;
    // what the engine reads is a plain layout
    EXPECT_NO_THROW(ParseTemplate(resolved, "L")) << resolved;
  }
}

// Each case must end in an EReportError whose text holds both the file at fault and the reason.
// That file is often not the one resolved: an undeclared parameter is given in top.xml, but the
// message names Teil.xml, which does not declare it. When Teil.xml brings two roots into top.xml,
// it is top.xml that is named.
TEST(ReportLayoutFile, FailuresNameTheFileAndWhatIsWrong) {
  // Ends inside the include tag, so that a case can add attributes before closing it: adding
  // farbe="rot"/> and the closing root tag gives a complete layout that passes one parameter.
  const std::string top = "<kelmoria-report version=\"1\"><include file=\"Teil.xml\"";
  struct Case {
    const char* what;
    TFiles files;
    // Given without quotes; the check below puts the German quotation marks around it.
    const char* file;  // named in the message
    const char* why;   // in the message
  } cases[] = {
      {"no such layout", {}, "top.xml", "die Datei gibt es nicht"},
      {"no such part", {{"top.xml", top + "/></kelmoria-report>"}}, "Teil.xml", "die Datei gibt es nicht"},
      {"broken XML in a part", {{"top.xml", top + "/></kelmoria-report>"}, {"Teil.xml", "<fragment><band></fragment>"}},
       "Teil.xml", "kein gültiges XML"},
      {"an include without a file", {{"top.xml", "<kelmoria-report><include w=\"1\"/></kelmoria-report>"}}, "top.xml",
       "braucht eine Datei"},
      {"a parameter the part does not declare",
       {{"top.xml", top + " farbe=\"rot\"/></kelmoria-report>"}, {"Teil.xml", "<fragment><text>x</text></fragment>"}},
       "Teil.xml", "unbekannter Parameter „farbe“"},
      {"a parameter without default not given",
       {{"top.xml", top + "/></kelmoria-report>"},
        {"Teil.xml", "<fragment><param name=\"titel\"/><text>${titel}</text></fragment>"}},
       "Teil.xml", "der Parameter „titel“ fehlt"},
      {"an undeclared name in a text",
       {{"top.xml", top + "/></kelmoria-report>"}, {"Teil.xml", "<fragment><text>${titel}</text></fragment>"}},
       "Teil.xml", "unbekannter Parameter „titel“"},
      {"an unclosed name in an attribute",
       {{"top.xml", top + "/></kelmoria-report>"},
        {"Teil.xml", "<fragment><param name=\"w\" default=\"1\"/><line w=\"${w\"/></fragment>"}},
       "Teil.xml", "nicht geschlossen"},
      {"a switch that is no yes or no",
       {{"top.xml", top + " preise=\"ja\"/></kelmoria-report>"},
        {"Teil.xml", "<fragment><param name=\"preise\"/><text if=\"preise\">x</text></fragment>"}},
       "Teil.xml", "der Schalter „preise“ ist „ja“"},
      {"parts that take in each other",
       {{"top.xml", top + "/></kelmoria-report>"},
        {"Teil.xml", "<fragment><include file=\"Noch.xml\"/></fragment>"},
        {"Noch.xml", "<fragment><include file=\"Teil.xml\"/></fragment>"}},
       "Teil.xml", "nimmt sich selbst auf"},
      {"a layout that comes out as two roots",
       {{"top.xml", "<include file=\"Teil.xml\"/>"}, {"Teil.xml", "<fragment><a/><b/></fragment>"}}, "top.xml",
       "genau ein Wurzelelement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Resolve(c.files, "top.xml");
      // Reached when nothing was thrown. ADD_FAILURE does not leave the test, so the remaining
      // cases still run.
      ADD_FAILURE() << "resolved";
    } catch (const EReportError& e) {
      const std::string m = e.what();
      // The quotation marks are part of the search, so the file must appear as a quoted name of
      // its own and not just as the tail of a longer path.
      EXPECT_NE(m.find(std::string("„") + c.file + "“"), std::string::npos) << m;
      EXPECT_NE(m.find(c.why), std::string::npos) << m;
    }
  }
}
